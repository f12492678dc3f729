#include "ScheduleList.h"

#include "CodePage.h"
#include "DataFolder.h"
#include "Disk.h"
#include "ScheduleTime.h"
#include "TextFile.h"
#include "TextHelpers.h"
#include "UnheldLockFile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>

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
// nobody holds it. True when it was removed.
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
    return RemoveUnheldLockFile(path);
}

// Why no lock file could be made in folder, in the system's words: QLockFile only says that it failed.
// A trial file is made and written there (a full disk often lets a file be made but not written) and
// removed again.
QString whyNoFileCanBeWritten(const QString& folder)
{
    QTemporaryFile trial(folder + QStringLiteral("/.quorvel-write-check-XXXXXX"));
    if (!trial.open()) {
        return trial.errorString();
    }
    if (trial.write(QByteArray(64, 'x')) != 64 || !trial.flush()) {
        return trial.errorString();
    }
    return QString();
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
        default: {
            const QString cause = whyNoFileCanBeWritten(QFileInfo(m_lockPath).absolutePath());
            *error = QStringLiteral("The lock file ") + where +
                     QStringLiteral(" of the schedule list could not be created") +
                     (cause.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + cause + u'.');
            break;
        }
        }
    }
    return false;
}

void ScheduleLock::release()
{
    m_lock.unlock();
}

void ScheduleLock::showProgress()
{
    if (m_sinceMark.isValid() && m_sinceMark.elapsed() < 5000) {
        return;
    }
    m_sinceMark.start();
    (void)MarkLockFileProgress(m_lockPath);
}

QString ScheduleLock::stalledHolder(qint64 stalledMs) const
{
    const QFileInfo info(m_lockPath);
    qint64 pid = 0;
    QString host;
    QString application;
    // Where the holder cannot mark its progress, its quiet says nothing.
    if (!LockFilesShowProgress() || !info.isFile() || !QLockFile(m_lockPath).getLockInfo(&pid, &host, &application)) {
        return {};
    }
    const QDateTime lastSign = info.lastModified();
    const qint64 quietMs = lastSign.msecsTo(QDateTime::currentDateTime());
    if (quietMs < stalledMs) {
        return {};
    }
    return QStringLiteral("The schedule list has been held by another copy of the program (process %1 on %2) "
                          "that has shown no progress for %3 minutes, since %4: it may hang, for instance on a "
                          "server that never answers. Stop that process if it does not end; the lock file is %5.")
        .arg(pid)
        .arg(host)
        .arg(quietMs / 60000)
        .arg(QLocale::system().toString(lastSign, QLocale::ShortFormat), QDir::toNativeSeparators(m_lockPath));
}

bool ScheduleList::read(const QString& path, QString* error)
{
    m_path = path;
    QByteArray bytes;
    if (Disk::current().look(path, Disk::Links::Followed).exists() && !TextFile::readBytes(path, &bytes, error)) {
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

NumberedList readCountedList(const IniDocument& document, QByteArrayView section, const char* countKey,
                             std::initializer_list<QByteArrayView> itemPrefixes)
{
    return readNumberedList(document, section, itemPrefixes, document.integer(section, countKey, 0));
}

bool UpdateListedFile(IniDocument& document, QByteArrayView section, QByteArrayView file, const NumberedList& waiting,
                      int frequency)
{
    using namespace ScheduleKeys;
    for (const qsizetype i : waiting.numbers) {
        const QByteArray key = numbered(File, i);
        if (document.hasKey(section, key) && TextHelpers::pathsEqual(document.value(section, key), file)) {
            document.setValue(section, numbered(ScheduleType, i), QByteArray::number(frequency));
            return true;
        }
    }
    return false;
}

bool readLastUploaded(const IniDocument& document, QByteArrayView section, int frequency, const QString& listPath,
                      std::optional<double>* days, QString* error)
{
    const QByteArray key = ScheduleKeys::numbered(ScheduleKeys::LastUploaded, frequency);
    days->reset();
    if (!document.hasKey(section, key)) {
        return true;
    }
    const QByteArray value = document.value(section, key);
    *days = ScheduleTime::parseTimeValue(value);
    if (!*days) {
        *error = QStringLiteral("The value \"") + CodePage::decode(value) + QStringLiteral("\" of ") +
                 QString::fromLatin1(key) + QStringLiteral(" in ") + listPath +
                 QStringLiteral(" is not a valid date and time.");
        return false;
    }
    return true;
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
    NumberedList waiting = readCountedList(doc, section, NrFiles, {File, ScheduleType});
    for (const QString& file : files) {
        const QByteArray name = CodePage::encode(file);
        if (UpdateListedFile(doc, section, name, waiting, frequency)) {
            continue;
        }
        doc.setValue(section, NrFiles, QByteArray::number(waiting.count + 1));
        doc.setValue(section, numbered(File, waiting.count), name);
        doc.setValue(section, numbered(ScheduleType, waiting.count), QByteArray::number(frequency));
        // Listed at once, so that a file named twice in one registration is added once.
        waiting.numbers.append(waiting.count);
        ++waiting.count;
    }
    if (const std::optional<double> days = ScheduleTime::FrequencyDays(frequency)) {
        doc.setValue(section, numbered(LastUploaded, frequency),
                     ScheduleTime::formatTimeValue(ScheduleTime::toOleDate(now) - *days));
    }
    return list.writeIfChanged(error);
}
