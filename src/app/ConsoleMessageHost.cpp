/*
 * Prints messages on the terminal and settles the questions that come with them, so that code
 * written for message boxes can run without a window. The warnings-only host passes warnings to a
 * console host of its own and drops the rest.
 */
#include "ConsoleMessageHost.h"

#include "Terminal.h"

namespace {

// Reads one line from the terminal; "y" or "yes" in any case is Yes, anything else (end of input too) No.
MessageAnswer askTerminal()
{
    Terminal::print(stdout, QStringLiteral("[y/N] "));
    const QString answer = Terminal::readLine().trimmed().toLower();
    return (answer == QLatin1String("y") || answer == QLatin1String("yes")) ? MessageAnswer::Yes : MessageAnswer::No;
}

} // namespace

ConsoleMessageHost::ConsoleMessageHost(std::optional<MessageAnswer> fixedAnswer) : m_fixedAnswer(fixedAnswer) {}

QString ConsoleMessageHost::forTerminal(const QString& title, const QString& text)
{
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return title + QLatin1String(": ") + body + u'\n';
}

MessageAnswer ConsoleMessageHost::showMessage(const QString& title, const QString& text, MessageIcon icon,
                                              MessageButtons buttons)
{
    Terminal::print(icon == MessageIcon::Warning ? stderr : stdout, forTerminal(title, text));
    if (buttons == MessageButtons::Ok) {
        return MessageAnswer::Ok;
    }
    if (m_fixedAnswer) {
        return *m_fixedAnswer;
    }
    // Without a terminal nobody can answer, so the question counts as declined and no piped input
    // is used up as a reply.
    return Terminal::isTerminal(stdin) ? askTerminal() : MessageAnswer::No;
}

MessageAnswer WarningsOnlyHost::showMessage(const QString& title, const QString& text, MessageIcon icon,
                                            MessageButtons buttons)
{
    if (icon == MessageIcon::Warning) {
        m_warned = true;
        // m_console has no fixed answer, so a warning that asks Yes or No still prompts when
        // standard input is a terminal.
        return m_console.showMessage(title, text, icon, buttons);
    }
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
}
