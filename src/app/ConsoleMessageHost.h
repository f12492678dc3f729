#pragma once

#include "MessageHost.h"

#include <optional>

// Shows the program's messages on the terminal: "Title: text" on standard output for information,
// on standard error for warnings. A Yes/No question is answered by the fixed answer when one is given
// (for example from a "--yes" flag), else by the person at the terminal when standard input is one,
// else "No".
class ConsoleMessageHost : public MessageHost
{
public:
    explicit ConsoleMessageHost(std::optional<MessageAnswer> fixedAnswer = std::nullopt);

    MessageAnswer showMessage(const QString& title, const QString& text, MessageIcon icon,
                              MessageButtons buttons) override;

    // Messages hold "\r\n" line breaks meant for message boxes; the terminal gets "\n".
    static QString forTerminal(const QString& title, const QString& text);

private:
    std::optional<MessageAnswer> m_fixedAnswer;
};

// For commands whose output is their own: warnings go to the terminal as above, while the notes a
// window would show ("Project Loaded", "Project Saved") are kept off it and questions are answered No.
class WarningsOnlyHost : public MessageHost
{
public:
    MessageAnswer showMessage(const QString& title, const QString& text, MessageIcon icon,
                              MessageButtons buttons) override;

    // Whether any warning was shown.
    bool warned() const { return m_warned; }

private:
    ConsoleMessageHost m_console;
    bool m_warned = false;
};
