#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// How long whenModalShown() waits for the dialog. On a machine loaded by parallel tests a dialog can
// take seconds to come up; one that has not come after this long is not coming.
constexpr int ModalDialogWaitMs = 30000;

namespace modal_helper_detail {

inline QByteArray runningTest()
{
    return QByteArray(QTest::currentTestFunction()) + ' ' + QByteArray(QTest::currentDataTag());
}

inline void pollForModal(std::function<void(QWidget*)> action, QDeadlineTimer deadline, QByteArray test)
{
    QTimer::singleShot(20, qApp, [action = std::move(action), deadline, test = std::move(test)]() mutable {
        if (runningTest() != test) {
            return; // the test that waited has ended; its own checks tell what was missing
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            action(modal);
        } else if (deadline.hasExpired()) {
            // The call that shows the dialog would wait for it until the test's time-out: stop here
            // instead (Qt Test names the test function and row).
            qFatal("whenModalShown: no modal dialog was shown within %d s", ModalDialogWaitMs / 1000);
        } else {
            pollForModal(std::move(action), deadline, std::move(test));
        }
    });
}

} // namespace modal_helper_detail

// Acts on the next modal dialog as soon as it is shown: polls for the active modal widget and hands it
// to action (which must close it). Used before a call that runs a dialog's own event loop. A dialog
// that does not come within ModalDialogWaitMs stops the test program with a message saying so.
inline void whenModalShown(std::function<void(QWidget*)> action)
{
    modal_helper_detail::pollForModal(std::move(action), QDeadlineTimer(ModalDialogWaitMs),
                                      modal_helper_detail::runningTest());
}
