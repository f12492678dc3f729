#pragma once

#include "MessageHost.h"

#include <QList>
#include <QString>

// Remembers every message and the window title instead of showing them.
class RecordingHost : public MessageHost
{
public:
    struct Message
    {
        QString title;
        QString text;
        MessageIcon icon;
    };

    MessageAnswer showMessage(const QString& title, const QString& text, MessageIcon icon,
                              MessageButtons buttons) override
    {
        messages.append({title, text, icon});
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    }
    void setWindowTitle(const QString& title) override { windowTitle = title; }

    QList<Message> messages;
    QString windowTitle;
};
