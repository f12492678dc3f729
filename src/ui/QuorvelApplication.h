#pragma once

#include <QApplication>

// The window's application object. An exception that no handler caught is discarded where it
// reaches the event loop: no message, no log; the action that raised it simply ends.
class QuorvelApplication : public QApplication
{
    Q_OBJECT
public:
    QuorvelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
