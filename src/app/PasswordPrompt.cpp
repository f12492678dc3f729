/*
 * Reads a secret line from standard input, hiding what is typed when that is a terminal and taking
 * it silently from a pipe or file otherwise. The prompt goes to standard error, which keeps it out
 * of redirected output.
 */
#include "PasswordPrompt.h"

#include "Terminal.h"

#include <cstdio>
#include <string>

namespace {

// One line of standard input without its line break (LF or CR LF); nothing at the end of input.
std::optional<QString> readInputLine()
{
    std::string line;
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n') {
            break;
        }
        line.push_back(char(c));
    }
    // An empty line is a valid, empty answer; only input that ends before any character counts as
    // none.
    if (!any) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}

} // namespace

std::optional<QString> readPassword(const QString& prompt, QString* error)
{
    const bool terminal = Terminal::isTerminal(stdin);
    if (terminal) {
        Terminal::print(stderr, prompt);
        setTerminalEcho(false);
    }
    const std::optional<QString> line = readInputLine();
    // Echo comes back on before the result is looked at, so the end of input restores it too. The
    // typed Enter was not shown, hence the line break.
    if (terminal) {
        setTerminalEcho(true);
        Terminal::print(stderr, QStringLiteral("\n"));
    }
    if (!line) {
        *error = terminal ? QStringLiteral("no password typed; nothing was changed.")
                          : QStringLiteral("standard input ended before a line with the password; nothing was "
                                           "changed.");
    }
    return line;
}

std::optional<QString> askPassphraseAtTerminal(const QString& keyFile)
{
    // Returning here leaves piped input unread for whoever needs it.
    if (!Terminal::isTerminal(stdin)) {
        return std::nullopt;
    }
    QString ignored;
    return readPassword(QStringLiteral("Passphrase of %1 (not shown): ").arg(keyFile), &ignored);
}
