#pragma once

#include <QString>

enum class MessageIcon
{
    Information,
    Warning,
    Question
};

enum class MessageButtons
{
    Ok,
    YesNo
};

enum class MessageAnswer
{
    Ok,
    Yes,
    No
};

// Whoever shows the program's messages: the window (message boxes), the command line (standard
// output and error, answers from flags or the terminal), or a scheduled run (nobody: the message is
// logged). Code below the window never shows a dialog itself; it asks its host.
class MessageHost
{
public:
    virtual ~MessageHost() = default;

    // A modal message with a fixed title. Hosts that cannot ask answer Ok or No.
    virtual MessageAnswer showMessage(const QString& title, const QString& text, MessageIcon icon,
                                      MessageButtons buttons) = 0;

    // The window title follows the project ("Quorvel - Untitled", "Quorvel - My Site").
    virtual void setWindowTitle(const QString& title) { (void)title; }
};
