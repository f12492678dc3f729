#include "ConsoleRunHost.h"

#include <QDir>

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

// One line from standard input, trimmed and lower-cased; empty at the end of input.
QString readAnswer()
{
    std::string line;
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
        line.push_back(char(c));
    }
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size())).trimmed().toLower();
}

} // namespace

bool ConsoleRunHost::stdinIsTerminal()
{
    return QUORVEL_ISATTY(QUORVEL_FILENO(stdin)) != 0;
}

bool ConsoleRunHost::stderrIsTerminal()
{
    return QUORVEL_ISATTY(QUORVEL_FILENO(stderr)) != 0;
}

ConsoleRunHost::ConsoleRunHost(const Options& options) : m_options(options)
{
    if (!stderrIsTerminal()) {
        m_options.showProgress = false;
    }
}

ConsoleRunHost::~ConsoleRunHost()
{
    clearProgress();
}

MessageAnswer ConsoleRunHost::showMessage(const QString& title, const QString& text, MessageIcon icon,
                                          MessageButtons buttons)
{
    clearProgress();
    const MessageAnswer answer = m_messages.showMessage(title, text, icon, buttons);
    drawProgress(true);
    return answer;
}

bool ConsoleRunHost::showSummary(const QList<SummaryRow>& rows)
{
    if (!m_options.confirmSummary || !stdinIsTerminal()) {
        return true;
    }
    QString text = QStringLiteral("Summary Report\nPlease confirm that all the settings are correct:\n");
    for (const SummaryRow& row : rows) {
        text += QStringLiteral("  ") + row.item + QStringLiteral(": ") + row.value +
                (row.inactive ? QStringLiteral("  (does not apply)") : QString()) + u'\n';
    }
    text += QStringLiteral("Go? [y/N] ");
    print(stdout, text);
    const QString answer = readAnswer();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

OverwriteAnswer ConsoleRunHost::askOverwrite(const QString& path)
{
    switch (m_options.overwrite) {
    case OverwritePolicy::OverwriteAll:
        return OverwriteAnswer::OverwriteAll;
    case OverwritePolicy::SkipAll:
        return OverwriteAnswer::SkipAll;
    case OverwritePolicy::Ask:
        break;
    }
    if (!stdinIsTerminal()) {
        return OverwriteAnswer::Skip;
    }
    clearProgress();
    print(stdout, QStringLiteral("The file \"") + QDir::toNativeSeparators(path) +
                      QStringLiteral("\" already exists. How would you like to proceed?\n"
                                     "[o] Overwrite Existing File  [s] Skip This File  [a] Overwrite All  "
                                     "[k] Skip All: "));
    const QString answer = readAnswer();
    drawProgress(true);
    if (answer == QLatin1String("o")) {
        return OverwriteAnswer::Overwrite;
    }
    if (answer == QLatin1String("a")) {
        return OverwriteAnswer::OverwriteAll;
    }
    if (answer == QLatin1String("k")) {
        return OverwriteAnswer::SkipAll;
    }
    return OverwriteAnswer::Skip;
}

void ConsoleRunHost::setStatusText(const QString& text)
{
    m_status = text;
    drawProgress();
}

void ConsoleRunHost::setStatusVisible(bool visible)
{
    if (!visible) {
        clearProgress();
    }
}

void ConsoleRunHost::setProgress(int position, int maximum)
{
    m_position = position;
    m_maximum = maximum > 0 ? maximum : 100;
    drawProgress();
}

void ConsoleRunHost::setProgressVisible(bool visible)
{
    m_progressVisible = visible;
    if (visible) {
        drawProgress();
    } else {
        clearProgress();
    }
}

void ConsoleRunHost::drawProgress(bool force)
{
    if (!m_options.showProgress || !m_progressVisible) {
        return;
    }
    if (!force && m_lineShown && m_sinceDrawn.isValid() && m_sinceDrawn.elapsed() < 100) {
        return;
    }
    m_sinceDrawn.start();
    const int percent = int(qint64(m_position) * 100 / m_maximum);
    QString line = QStringLiteral("%1% %2").arg(percent, 3).arg(m_status);
    if (line.size() > 78) {
        line = line.left(75) + QStringLiteral("...");
    }
    print(stderr, QStringLiteral("\r") + line.leftJustified(79));
    m_lineShown = true;
}

void ConsoleRunHost::clearProgress()
{
    if (m_lineShown) {
        print(stderr, QStringLiteral("\r") + QString(79, u' ') + u'\r');
        m_lineShown = false;
    }
}
