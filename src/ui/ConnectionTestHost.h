#pragma once

#include "MessageHost.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>

// The host of one connection test on its worker. A test can wait for a silent server up to the
// connection's time-outs; the window lets go of it at once (Cancel, or closing the window): from then
// on the test asks and tells nothing, and nobody waits for its end. The host lives as long as the
// test's worker holds it, so a test let go of never reaches a window that is gone.
class ConnectionTestHost : public MessageHost
{
public:
    explicit ConnectionTestHost(QWidget* window);
    ~ConnectionTestHost() override;

    MessageAnswer showMessage(const QString& title, const QString& text, MessageIcon icon,
                              MessageButtons buttons) override;

    // From the window's thread.
    void letGo() { m_letGo.store(true); }
    bool wasLetGo() const { return m_letGo.load(); }

    // Tests still working, also those let go of (for tests, which wait until none is left).
    static int working();

private:
    QObject m_relay; // lives on the window's thread: questions are asked through it
    QPointer<QWidget> m_window;
    std::atomic<bool> m_letGo{false};
};
