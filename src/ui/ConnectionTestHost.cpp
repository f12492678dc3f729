/*
 * Carries a connection test's messages from its worker to the window's thread and brings the
 * answer back. The worker blocks in showMessage until the relay's thread has run the question.
 * Once the test is let go of, the default answer is returned without asking.
 */
#include "ConnectionTestHost.h"

#include "MessageBoxes.h"

#include <QMetaObject>
#include <QThread>

namespace {
std::atomic<int> testsWorking{0};
}

ConnectionTestHost::ConnectionTestHost(QWidget* window) : m_window(window)
{
    ++testsWorking;
}

ConnectionTestHost::~ConnectionTestHost()
{
    --testsWorking;
}

int ConnectionTestHost::working()
{
    return testsWorking.load();
}

MessageAnswer ConnectionTestHost::showMessage(const QString& title, const QString& text, MessageIcon icon,
                                              MessageButtons buttons)
{
    const MessageAnswer unasked = buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    if (m_letGo.load()) {
        return unasked;
    }
    MessageAnswer answer = unasked;
    const auto ask = [&] {
        // Checked again because letGo() or the window's end may come while this call is queued.
        if (m_letGo.load() || !m_window) {
            return;
        }
        // News of success goes to the status panel, as with every other piece of work.
        if (icon == MessageIcon::Information && buttons == MessageButtons::Ok) {
            QMetaObject::invokeMethod(m_window, "showOutcome", Q_ARG(QString, title), Q_ARG(QString, text));
            return;
        }
        answer = MessageBoxes::show(m_window, title, text, icon, buttons);
    };
    // A blocking queued call to one's own thread would deadlock, so here the question is asked
    // directly.
    if (QThread::currentThread() == m_relay.thread()) {
        ask();
    } else {
        QMetaObject::invokeMethod(&m_relay, ask, Qt::BlockingQueuedConnection);
    }
    return answer;
}
