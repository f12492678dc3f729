/*
 * Lets a generation run talk to a person at a terminal, or go on alone when there is none.
 * Questions are settled from the options where possible and otherwise by one line read from
 * standard input. Status text and position are kept in members, from which a single progress line
 * on standard error is redrawn. Messages and the overwrite question wipe that line first and bring
 * it back afterwards, so that the two do not run into each other.
 */
#include "ConsoleRunHost.h"

#include "Terminal.h"

#include <QDir>

namespace {

// One line from standard input, trimmed and lower-cased; empty at the end of input.
QString readAnswer()
{
    return Terminal::readLine().trimmed().toLower();
}

} // namespace

bool ConsoleRunHost::stdinIsTerminal()
{
    return Terminal::isTerminal(stdin);
}

bool ConsoleRunHost::stderrIsTerminal()
{
    return Terminal::isTerminal(stderr);
}

bool ConsoleRunHost::mayAsk() const
{
    // Tells whether a question may come, not that it will: with the Ask policy this is true even
    // if no page turns out to exist.
    return stdinIsTerminal() && (m_options.confirmSummary || m_options.overwrite == OverwritePolicy::Ask);
}

ConsoleRunHost::ConsoleRunHost(const Options& options) : m_options(options)
{
    // Overrides the caller's option, which keeps carriage returns and padding out of a redirected
    // log.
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
    // Not being able or meant to ask counts as consent, and the rows are then not printed either.
    if (!m_options.confirmSummary || !stdinIsTerminal()) {
        return true;
    }
    QString text = QStringLiteral("Summary Report\nPlease confirm that all the settings are correct:\n");
    for (const SummaryRow& row : rows) {
        text += QStringLiteral("  ") + row.item + QStringLiteral(": ") + row.value +
                (row.inactive ? QStringLiteral("  (does not apply)") : QString()) + u'\n';
    }
    text += QStringLiteral("Go? [y/N] ");
    Terminal::print(stdout, text);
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
    Terminal::print(stdout, QStringLiteral("The file \"") + QDir::toNativeSeparators(path) +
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
    // An empty line, the end of input and an unknown letter all land here, so at the prompt a page
    // is replaced only on a clear "o" or "a".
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
    // Keeps the divisor in drawProgress above zero: a maximum of 0 becomes 100.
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
    // An update within 100 ms of the last drawing is left off the screen only; its values stay in
    // the members and show at the next drawing. Once clearProgress has reset m_lineShown, the line
    // returns without this delay.
    if (!force && m_lineShown && m_sinceDrawn.isValid() && m_sinceDrawn.elapsed() < 100) {
        return;
    }
    m_sinceDrawn.start();
    // Multiplied in 64 bits, since an int would overflow from position 21474837 on. Position 7 of
    // 9 gives 700 / 9, shown as 77.
    const int percent = int(qint64(m_position) * 100 / m_maximum);
    QString line = QStringLiteral("%1% %2").arg(percent, 3).arg(m_status);
    if (line.size() > 78) {
        line = line.left(75) + QStringLiteral("...");
    }
    // The text is at most 78 characters (75 and three dots when cut). Padding it to 79 wipes what
    // a longer earlier line left, yet stays within an 80-column terminal.
    Terminal::print(stderr, QStringLiteral("\r") + line.leftJustified(79));
    m_lineShown = true;
}

void ConsoleRunHost::clearProgress()
{
    if (m_lineShown) {
        Terminal::print(stderr, QStringLiteral("\r") + QString(79, u' ') + u'\r');
        m_lineShown = false;
    }
}
