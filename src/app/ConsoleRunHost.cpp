/*
 * Keeps one progress line on standard error in step with a run while messages and questions share
 * the same terminal. The set functions store the state and call drawProgress(), which decides
 * whether anything is due; text that must stand alone is preceded by clearProgress() and followed
 * by a redraw. The run begins in the Build stage and moves to Upload when a certain status text
 * arrives, which restarts the counts and the clock. Without a terminal nothing is redrawn, and
 * plain lines are printed instead.
 */
#include "ConsoleRunHost.h"

#include "CommandSupport.h"
#include "Terminal.h"

#include <QDir>

namespace {

// One line from standard input, trimmed and lower-cased; empty at the end of input.
QString readAnswer()
{
    return Terminal::readLine().trimmed().toLower();
}

// Keeps the two largest units and drops the rest: 3725 seconds give "1 h 2 min", 125 give "2 min 5
// s".
QString duration(qint64 seconds)
{
    if (seconds >= 3600) {
        return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg((seconds % 3600) / 60);
    }
    if (seconds >= 60) {
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    }
    return QStringLiteral("%1 s").arg(seconds);
}

// Must stay the beginning of the status text that opens the upload. If the two differ, the stage
// stays Build and pages are counted as articles.
const QLatin1String uploadStartStatus("Preparing to upload");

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
    return stdinIsTerminal() && (m_options.confirmSummary || m_options.overwrite == OverwritePolicy::Ask);
}

// The stage clock starts here, so the build's rate is measured from construction and not from the
// first progress call.
ConsoleRunHost::ConsoleRunHost(const Options& options) : m_options(options), m_redraw(stderrIsTerminal())
{
    m_stageTime.start();
}

ConsoleRunHost::~ConsoleRunHost()
{
    // Wipes a line still on the screen, so that what is printed next starts on an empty row.
    clearProgress();
}

MessageAnswer ConsoleRunHost::showMessage(const QString& title, const QString& text, MessageIcon icon,
                                          MessageButtons buttons)
{
    // Plain notes are collected, not printed, and answered Ok at once. Everything else, questions
    // included, goes to the terminal.
    if (icon == MessageIcon::Information && buttons == MessageButtons::Ok) {
        QString note = text;
        m_notes += note.replace(QLatin1String("\r\n"), QLatin1String("\n")) + u'\n';
        return MessageAnswer::Ok;
    }
    clearProgress();
    const MessageAnswer answer = m_messages.showMessage(title, text, icon, buttons);
    drawProgress(true);
    return answer;
}

void ConsoleRunHost::printLine(const QString& line)
{
    clearProgress();
    Terminal::print(stderr, line + u'\n');
    drawProgress(true);
}

bool ConsoleRunHost::showSummary(const QList<SummaryRow>& rows)
{
    // Without a terminal on standard input nobody could answer, so the run goes on as if
    // confirmed.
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
    // Anything but "y" or "yes" stops the run, including an empty line and the end of input.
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
        // Skips this file alone, so the same check is made again for the next existing one.
        return OverwriteAnswer::Skip;
    }
    clearProgress();
    Terminal::print(stdout, QStringLiteral("The file \"") +
                                CommandSupport::forTerminal(QDir::toNativeSeparators(path)) +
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
    // An unknown or empty reply leaves the existing file as it is.
    return OverwriteAnswer::Skip;
}

void ConsoleRunHost::setStatusText(const QString& text)
{
    // The stage test makes the switch happen once; a later status with the same beginning must not
    // reset the counts. Nothing sets the stage back to Build, so one object serves one run.
    if (text.startsWith(uploadStartStatus) && m_stage != Stage::Upload) {
        clearProgress();
        m_stage = Stage::Upload;
        m_done = 0;
        // A total of 0 keeps drawProgress() silent until the upload reports its first real count.
        m_total = 0;
        m_lastPlainTenth = -1;
        m_stageTime.start();
    }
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
    if (m_stage == Stage::Build) {
        // The build tells percentages of its articles.
        const int percentOf = maximum > 0 ? maximum : 100;
        m_total = m_options.articleCount;
        // Scales the position to articles, rounding down: position 50 of 100 with 7 articles gives
        // 3. The product is taken in 64 bits because it can exceed an int.
        m_done = int(qint64(position) * m_total / percentOf);
    } else {
        m_total = std::max(maximum, 0);
        m_done = position;
    }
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

QString ConsoleRunHost::progressText() const
{
    const QString what = m_stage == Stage::Build ? QStringLiteral("Build") : QStringLiteral("Upload");
    const QString unit = m_stage == Stage::Build ? QStringLiteral("articles") : QStringLiteral("pages");
    QString line = what + QStringLiteral(": %1/%2 %3").arg(m_done).arg(m_total).arg(unit);
    const double seconds = double(m_stageTime.elapsed()) / 1000.0;
    // A rate from the first half second would jump about, and with nothing done the time left
    // would divide by zero. With 30 of 120 pages after 20 seconds the rate is 1.5/s, and the 90
    // remaining show as "1 min 0 s left".
    if (m_done > 0 && seconds >= 0.5) {
        const double rate = m_done / seconds;
        line += QStringLiteral(", %1/s").arg(rate, 0, 'f', rate < 10 ? 1 : 0);
        if (m_total > m_done) {
            line += QStringLiteral(", %1 left").arg(duration(qint64((m_total - m_done) / rate + 0.5)));
        }
    }
    return line;
}

void ConsoleRunHost::drawProgress(bool force)
{
    if (m_options.quiet || !m_progressVisible || m_total <= 0) {
        return;
    }
    if (!m_redraw) {
        // A plain line at every tenth, so a log shows the run going on without a line per page.
        const int tenth = int(qint64(m_done) * 10 / m_total);
        if (tenth != m_lastPlainTenth) {
            m_lastPlainTenth = tenth;
            Terminal::print(stderr, progressText() + u'\n');
        }
        return;
    }
    // The last step of a stage is always shown, however soon after the one before.
    if (!force && m_done < m_total && m_lineShown && m_sinceDrawn.isValid() && m_sinceDrawn.elapsed() < 100) {
        return;
    }
    m_sinceDrawn.start();
    QString line = progressText();
    const QString status = CommandSupport::forTerminal(m_status);
    if (!status.isEmpty()) {
        line += QStringLiteral("  ") + status;
    }
    // Kept to 78 characters and padded to 79, the line does not wrap on an 80-column terminal,
    // where a carriage return could no longer reach its start. The padding also covers the rest of
    // a longer line drawn before.
    if (line.size() > 78) {
        line = line.left(75) + QStringLiteral("...");
    }
    Terminal::print(stderr, QStringLiteral("\r") + line.leftJustified(79));
    m_lineShown = true;
}

void ConsoleRunHost::clearProgress()
{
    if (m_lineShown) {
        // The 79 blanks match the width drawProgress() pads to, so the two must change together.
        // In plain mode m_lineShown stays false and nothing is written.
        Terminal::print(stderr, QStringLiteral("\r") + QString(79, u' ') + u'\r');
        m_lineShown = false;
    }
}
