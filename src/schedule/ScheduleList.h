#pragma once

#include "IniDocument.h"
#include "NumberedList.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <optional>

// "Schedule.ini": one section per registered project, named by the project file's full path (matched
// as the file system matches paths, so "Site.prj" and "site.prj" are two projects on Linux), with
// the waiting article files (NrFiles, File<n>, ScheduleType<n>), the last pick per frequency
// (LastUploaded<k>) and the published files (TotalUploaded, AlreadyUploadedTXT<n>).

// The file in the program's data folder.
QString scheduleFilePath();

// Every read-modify-write of "Schedule.ini" holds this lock, a lock file beside it, so that a
// registration and a scheduled run (or two scheduled runs) never undo each other's changes. A lock
// left by a program that has died is taken over.
class ScheduleLock
{
public:
    static constexpr int DefaultTimeoutMs = 60000;

    explicit ScheduleLock(const QString& schedulePath = scheduleFilePath());

    // Waits up to timeoutMs for the lock; false with a message naming the lock file when another
    // copy of the program holds it all that time, or when it cannot be made.
    [[nodiscard]] bool acquire(int timeoutMs, QString* error);
    void release();

    // Called by the holder as its work moves on (at most one mark every few seconds reaches the disk),
    // so that a copy that finds the lock held can tell a long run from one that hangs.
    void showProgress();

    // After acquire() failed: when the holder has shown no progress for stalledMs, a message naming
    // it (process and machine) and how long it has been quiet; otherwise empty.
    QString stalledHolder(qint64 stalledMs) const;

private:
    QString m_lockPath;
    QLockFile m_lock;
    QElapsedTimer m_sinceMark;
};

// The schedule list in memory, with what it looked like when read so that it is written back only
// when something changed.
class ScheduleList
{
public:
    // Reads the file; a missing file reads as an empty list.
    [[nodiscard]] bool read(const QString& path, QString* error);
    // Writes the file atomically when the list differs from what was read (or last written).
    [[nodiscard]] bool writeIfChanged(QString* error);
    bool changed() const;

    IniDocument& document() { return m_document; }
    const IniDocument& document() const { return m_document; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    IniDocument m_document;
    QByteArray m_written; // the list as the file holds it, in the form toBytes() gives
};

namespace ScheduleKeys {
inline constexpr char NrFiles[] = "NrFiles";
inline constexpr char File[] = "File";
inline constexpr char ScheduleType[] = "ScheduleType";
inline constexpr char LastUploaded[] = "LastUploaded";
inline constexpr char TotalUploaded[] = "TotalUploaded";
inline constexpr char AlreadyUploadedTXT[] = "AlreadyUploadedTXT";
// Set ("1") in the same write that records a turn's picks and removed when the turn has published
// them: a turn that was killed or failed after recording is published by the next scheduled run,
// whether or not anything is due then. A list without the key has nothing waiting to be published.
inline constexpr char PublishPending[] = "PublishPending";

inline QByteArray numbered(const char* prefix, qsizetype n)
{
    return QByteArray(prefix) + QByteArray::number(n);
}
} // namespace ScheduleKeys

// A numbered list of a project's section whose count the section keeps under countKey: the waiting
// files (NrFiles; File, ScheduleType) or the published ones (TotalUploaded; AlreadyUploadedTXT).
NumberedList readCountedList(const IniDocument& document, QByteArrayView section, const char* countKey,
                             std::initializer_list<QByteArrayView> itemPrefixes);

// Looks for file among the waiting files of the list (TextHelpers::pathsEqual); at the first match
// sets its ScheduleType to frequency and answers true.
bool UpdateListedFile(IniDocument& document, QByteArrayView section, QByteArrayView file, const NumberedList& waiting,
                      int frequency);

// When the frequency last published (LastUploaded<frequency> of the section), as an OLE Automation date:
// *days is empty when the section has no such key. False with a message naming the value, the key and
// the list (listPath) when the value is no date and time.
[[nodiscard]] bool readLastUploaded(const IniDocument& document, QByteArrayView section, int frequency,
                                    const QString& listPath, std::optional<double>* days, QString* error);

// Adds files to the project's section as waiting files of the given frequency (a file already
// waiting only takes the new frequency) and sets LastUploaded<frequency> one period before now, so
// the frequency is due at the next scheduled run. A frequency outside 0..3 is stored as given and
// sets no LastUploaded key; such files are never picked. Holds the schedule lock while it works.
// False with a message naming the file when the list cannot be locked, read or written; nothing
// is registered then.
[[nodiscard]] bool RegisterProject(const QString& projectPath, const QStringList& files, int frequency, QString* error,
                                   const QDateTime& now = QDateTime::currentDateTime(), int lockTimeoutMs = 10000);
