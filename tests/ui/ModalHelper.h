#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts on the next modal dialog as soon as it is shown: polls for the active modal widget and hands it
// to action (which must close it). Used before a call that runs a dialog's own event loop.
inline void whenModalShown(std::function<void(QWidget*)> action, int attempts = 200)
{
    QTimer::singleShot(20, qApp, [action = std::move(action), attempts]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            action(modal);
        } else if (attempts > 0) {
            whenModalShown(std::move(action), attempts - 1);
        }
    });
}
