#pragma once

#include "MessageHost.h"

#include <QString>

#include <functional>

class QWidget;

// The window's modal message boxes. Tests (and nothing else) install a responder that sees every
// message instead of a dialog and gives its answer, so no test ever waits for a person.
namespace MessageBoxes {

struct Message
{
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
};

using Responder = std::function<MessageAnswer(const Message&)>;

// Shows a modal message box (or asks the responder) and returns the button chosen. Closing a Yes/No
// box without a choice answers No.
MessageAnswer show(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
                   MessageButtons buttons);

// The text as the box shows it: line-break opportunities inside fingerprints.
QString shownText(const QString& text);

// Installs a responder for tests; an empty one brings back the real dialogs.
void setResponder(Responder responder);

} // namespace MessageBoxes
