#include "ConsoleMessageHost.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#define QUORVEL_ISATTY _isatty
#define QUORVEL_FILENO _fileno
#else
#include <unistd.h>
#define QUORVEL_ISATTY isatty
#define QUORVEL_FILENO fileno
#endif

namespace {

void print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

bool stdinIsTerminal()
{
    return QUORVEL_ISATTY(QUORVEL_FILENO(stdin)) != 0;
}

// Reads one line from the terminal; "y" or "yes" in any case is Yes, anything else (end of input too) No.
MessageAnswer askTerminal()
{
    print(stdout, QStringLiteral("[y/N] "));
    std::string line;
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
        line.push_back(char(c));
    }
    const QString answer = QString::fromLocal8Bit(line.data(), qsizetype(line.size())).trimmed().toLower();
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
    print(icon == MessageIcon::Warning ? stderr : stdout, forTerminal(title, text));
    if (buttons == MessageButtons::Ok) {
        return MessageAnswer::Ok;
    }
    if (m_fixedAnswer) {
        return *m_fixedAnswer;
    }
    return stdinIsTerminal() ? askTerminal() : MessageAnswer::No;
}
