#include "ScheduleList.h"

#include "CodePage.h"
#include "DataFolder.h"
#include "ScheduleTime.h"
#include "TextFile.h"
#include "TextHelpers.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

QString scheduleFilePath()
{
    return dataFilePath(QStringLiteral("Schedule.ini"));
}

ScheduleLock::ScheduleLock(const QString& schedulePath)
    : m_lockPath(schedulePath + QStringLiteral(".lock")), m_lock(m_lockPath)
{
    // A scheduled run can hold the lock for a long time: only a lock whose program has died is stale.
    m_lock.setStaleLockTime(0);
}

namespace {

// How old an empty lock file must be before it counts as abandoned: a live copy of the program
// writes its owner into the file microseconds after making it.
constexpr qint64 AbandonedLockAgeMs = 5000;

// A copy of the program killed between making the lock file and writing its owner into it leaves an
// empty (or cut short) file. QLockFile cannot tell whose it is, so with no stale time it would never be taken again
// and every scheduled run after that would fail. Removes such a file when it is old enough and
// nobody holds it (QLockFile keeps an flock on the file it holds; on Windows a held file cannot be
// removed). True when it was removed.
bool removeAbandonedLock(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.lastModified().msecsTo(QDateTime::currentDateTime()) < AbandonedLockAgeMs) {
        return false;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    if (QLockFile(path).getLockInfo(&pid, &host, &application)) {
        return false; // its owner is known: QLockFile itself decides whether that one still runs
    }
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool removed = free && QFile::remove(path); // removed while this process holds the flock
    ::close(fd);
    return removed;
#else
    return QFile::remove(path);
#endif
}

} // namespace

bool ScheduleLock::acquire(int timeoutMs, QString* error)
{
    // Tried in slices of at most a second, so that an abandoned lock file is noticed while waiting.
    const QDeadlineTimer deadline(timeoutMs >= 0 ? qint64(timeoutMs) : -1);
    for (;;) {
        const int slice = deadline.isForever() ? 1000 : int(qMin<qint64>(deadline.remainingTime(), 1000));
        if (m_lock.tryLock(slice)) {
            return true;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            break;
        }
        if (!removeAbandonedLock(m_lockPath) && deadline.hasExpired()) {
            break;
        }
    }
    if (error) {
        const QString where = QDir::toNativeSeparators(m_lockPath);
        switch (m_lock.error()) {
        case QLockFile::LockFailedError:
            *error = QStringLiteral("The schedule list is in use by another copy of the program (lock file ") + where +
                     QStringLiteral("). Try again when it has finished.");
            break;
        default:
            *error = QStringLiteral("The lock file ") + where +
                     QStringLiteral(" of the schedule list could not be created: the folder may be read-only.");
            break;
        }
    }
    return false;
}

void ScheduleLock::release()
{
    m_lock.unlock();
}

bool ScheduleList::read(const QString& path, QString* error)
{
    m_path = path;
    QByteArray bytes;
    if (QFileInfo::exists(path) && !TextFile::readBytes(path, &bytes, error)) {
        return false;
    }
    m_document = IniDocument::fromBytes(bytes, IniDocument::SectionNames::FilePaths);
    m_written = m_document.toBytes();
    return true;
}

bool ScheduleList::changed() const
{
    return m_document.toBytes() != m_written;
}

bool ScheduleList::writeIfChanged(QString* error)
{
    const QByteArray bytes = m_document.toBytes();
    if (bytes == m_written) {
        return true;
    }
    if (!TextFile::writeBytes(m_path, bytes, error, TextFile::WriteMode::Atomic)) {
        return false;
    }
    m_written = bytes;
    return true;
}

namespace {

// The number a key carries after one of the prefixes (a..z compared case-blind), or -1. Keys are
// written without leading zeros and signs: "File01" and "File+1" are not entry 1.
qsizetype numberAfterPrefix(const QByteArray& key, std::initializer_list<const char*> prefixes)
{
    const QByteArray upper = TextHelpers::upperAscii(key);
    qsizetype number = -1;
    for (const char* prefix : prefixes) {
        const QByteArray upperPrefix = TextHelpers::upperAscii(QByteArrayView(prefix));
        if (!upper.startsWith(upperPrefix) || upper.size() == upperPrefix.size()) {
            continue;
        }
        const QByteArray digits = upper.sliced(upperPrefix.size());
        if (digits.size() > 1 && digits.front() == '0') {
            continue;
        }
        bool ok = false;
        const qlonglong n = digits.toLongLong(&ok);
        if (ok && n >= 0 && digits.front() != '+' && digits.front() != '-') {
            number = std::max(number, qsizetype(n));
        }
    }
    return number;
}

} // namespace

qsizetype listedCount(const IniDocument& document, QByteArrayView section, const char* countKey,
                      std::initializer_list<const char*> itemPrefixes)
{
    const int stated = document.integer(section, countKey, 0);
    if (stated <= 0) {
        return 0;
    }
    qsizetype highest = -1;
    for (const QByteArray& key : document.keys(section)) {
        highest = std::max(highest, numberAfterPrefix(key, itemPrefixes));
    }
    return std::min(qsizetype(stated), highest + 1);
}

QList<qsizetype> listedNumbers(const IniDocument& document, QByteArrayView section, const char* prefix, qsizetype count)
{
    QList<qsizetype> numbers;
    for (const QByteArray& key : document.keys(section)) {
        const qsizetype n = numberAfterPrefix(key, {prefix});
        if (n >= 0 && n < count) {
            numbers.append(n);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

bool UpdateListedFile(IniDocument& document, QByteArrayView section, QByteArrayView file, qsizetype count,
                      int frequency)
{
    using namespace ScheduleKeys;
    for (const qsizetype i : listedNumbers(document, section, File, count)) {
        if (TextHelpers::pathsEqual(document.value(section, numbered(File, i)), file)) {
            document.setValue(section, numbered(ScheduleType, i), QByteArray::number(frequency));
            return true;
        }
    }
    return false;
}

namespace {

bool holdsLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

bool RegisterProject(const QString& projectPath, const QStringList& files, int frequency, QString* error,
                     const QDateTime& now, int lockTimeoutMs)
{
    using namespace ScheduleKeys;
    // A line break would end the INI line early and turn the rest into a key of its own.
    if (holdsLineBreak(projectPath)) {
        if (error) {
            *error = QStringLiteral("The project path holds a line break and cannot be scheduled: ") + projectPath;
        }
        return false;
    }
    for (const QString& file : files) {
        if (holdsLineBreak(file)) {
            if (error) {
                *error = QStringLiteral("The article file name holds a line break and cannot be scheduled: ") + file;
            }
            return false;
        }
    }

    const QString path = scheduleFilePath();
    ScheduleLock lock(path);
    if (!lock.acquire(lockTimeoutMs, error)) {
        return false;
    }
    ScheduleList list;
    if (!list.read(path, error)) {
        return false;
    }
    IniDocument& doc = list.document();
    const QByteArray section = CodePage::encode(projectPath);
    qsizetype count = listedCount(doc, section, NrFiles, {File, ScheduleType});
    for (const QString& file : files) {
        const QByteArray name = CodePage::encode(file);
        if (UpdateListedFile(doc, section, name, count, frequency)) {
            continue;
        }
        doc.setValue(section, NrFiles, QByteArray::number(count + 1));
        doc.setValue(section, numbered(File, count), name);
        doc.setValue(section, numbered(ScheduleType, count), QByteArray::number(frequency));
        ++count;
    }
    if (const std::optional<double> days = ScheduleTime::FrequencyDays(frequency)) {
        doc.setValue(section, numbered(LastUploaded, frequency),
                     ScheduleTime::formatTimeValue(ScheduleTime::toOleDate(now) - *days));
    }
    return list.writeIfChanged(error);
}
