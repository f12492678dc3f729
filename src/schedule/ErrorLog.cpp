/*
 * Holds a log in memory as code-page lines and writes it back whole. load() fills the lines and
 * resets the flags; addEntry() and addNoticeOncePerDay() append and mark the log changed, and
 * save() acts on that mark. A failed load() sets a flag that makes save() refuse, so it has to run
 * before anything is added. lastEntry() parses the wording that entryText() produces, so the two
 * must change together.
 */
#include "ErrorLog.h"

#include "CodePage.h"
#include "DataFolder.h"
#include "Disk.h"
#include "TextFile.h"

#include <QLocale>

QString ErrorLog::defaultPath()
{
    return dataFilePath(QStringLiteral("Errors.txt"));
}

bool ErrorLog::load(const QString& path, QString* error)
{
    m_path = path;
    m_lines.clear();
    m_wasUtf16 = false;
    m_unreadable = false;
    m_changed = false;
    // A missing file is no error: the log stays empty and, with m_wasUtf16 false, is later created
    // as 8-bit text.
    if (!Disk::current().look(path, Disk::Links::Followed).exists()) {
        return true;
    }
    if (!TextFile::readLines(path, &m_lines, &m_wasUtf16, error)) {
        m_lines.clear();
        m_unreadable = true;
        return false;
    }
    return true;
}

namespace {

QString logStamp(const QDateTime& when, bool withTime)
{
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    return withTime ? date + u' ' + locale.toString(when.time(), QLocale::LongFormat) : date;
}

// Begins with the bracket that closes the stamp. noticeText() and the duplicate search both use
// it, so a written notice ends in exactly the bytes searched for.
QString noticeTail(const QString& projectPath, const QString& message)
{
    return QStringLiteral("] *** Notice for project \"") + projectPath + QStringLiteral("\": ") + message;
}

} // namespace

QString ErrorLog::noticeText(const QString& projectPath, const QString& message, const QDateTime& when)
{
    return QStringLiteral("*** [") + logStamp(when, true) + noticeTail(projectPath, message);
}

bool ErrorLog::addNoticeOncePerDay(const QString& projectPath, const QString& message, const QDateTime& when)
{
    // The space after the date keeps one day from matching another: without it, "2024/1/1" would
    // also match a notice of "2024/1/15".
    const QByteArray sameDay = CodePage::encode(QString(QStringLiteral("*** [") + logStamp(when, false) + u' '));
    const QByteArray tail = CodePage::encode(noticeTail(projectPath, message));
    for (const QByteArray& line : std::as_const(m_lines)) {
        // The time lies between the two compared parts, so it may differ.
        if (line.startsWith(sameDay) && line.endsWith(tail)) {
            return false;
        }
    }
    m_lines.append(CodePage::encode(noticeText(projectPath, message, when)));
    m_changed = true;
    return true;
}

QString ErrorLog::entryText(const QString& projectPath, const QString& message, const QDateTime& when)
{
    const QLocale locale = QLocale::system();
    const QString stamp =
        locale.toString(when.date(), QLocale::ShortFormat) + u' ' + locale.toString(when.time(), QLocale::LongFormat);
    return QStringLiteral("\r\n*** [") + stamp + QStringLiteral("] ***\r\n") +
           QStringLiteral("An error has occured when uploading files for project \"") + projectPath +
           QStringLiteral("\". The error message returned is:\r\n\r\n") + message + QStringLiteral("\r\n");
}

void ErrorLog::addEntry(const QString& projectPath, const QString& message, const QDateTime& when)
{
    // The entry's own line breaks (those in the message included) become lines of the log; the
    // saved entry ends with one more empty line.
    m_lines += TextFile::splitLines(CodePage::encode(entryText(projectPath, message, when)));
    m_lines.append(QByteArray());
    // Counts failures only; a notice sets m_changed but not this.
    ++m_entries;
    m_changed = true;
}

bool ErrorLog::save(QString* error) const
{
    if (!m_changed) {
        return true; // a run without problems leaves the log as it was, or absent
    }
    // Tested after m_changed, so an unreadable log is an error only when there is something to
    // save.
    if (m_unreadable) {
        if (error) {
            *error = QStringLiteral("The log file ") + m_path +
                     QStringLiteral(" could not be read, so it was left as it is and the new entries were not saved.");
        }
        return false;
    }
    return TextFile::write(m_path, TextFile::joinLines(m_lines), m_wasUtf16, error, TextFile::WriteMode::Atomic);
}

std::optional<ErrorLogEntry> ErrorLog::lastEntry() const
{
    const QLatin1String stampStart("*** [");
    const QLatin1String stampEnd("] ***");
    const QLatin1String projectStart("An error has occured when uploading files for project \"");
    const QLatin1String projectEnd("\". The error message returned is:");
    // Searches from the end, so the first heading found is the newest. A notice starts the same
    // way but runs on after the stamp, so the end test passes over it.
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
        const QString line = CodePage::decode(m_lines[i]);
        if (!line.startsWith(stampStart) || !line.endsWith(stampEnd)) {
            continue;
        }
        ErrorLogEntry entry;
        entry.stamp = line.mid(stampStart.size(), line.size() - stampStart.size() - stampEnd.size());
        const QString about = i + 1 < m_lines.size() ? CodePage::decode(m_lines[i + 1]) : QString();
        if (about.startsWith(projectStart) && about.endsWith(projectEnd)) {
            entry.projectPath = about.mid(projectStart.size(), about.size() - projectStart.size() - projectEnd.size());
        }
        // The message runs from after the empty line below the heading to the entry's closing empty
        // line; a message of several lines keeps them.
        QStringList message;
        for (qsizetype j = i + 3; j < m_lines.size(); ++j) {
            const QString text = CodePage::decode(m_lines[j]);
            // A single empty line inside a message is kept: "a", "", "b" stays whole, but two in a
            // row end it.
            if (text.isEmpty() && (j + 1 >= m_lines.size() || CodePage::decode(m_lines[j + 1]).isEmpty() ||
                                   CodePage::decode(m_lines[j + 1]).startsWith(stampStart))) {
                break;
            }
            message.append(text);
        }
        entry.message = message.join(u'\n');
        return entry;
    }
    return std::nullopt;
}
