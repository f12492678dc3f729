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
