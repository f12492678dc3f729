#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The stamp of a local file: its modification and status-change times, in milliseconds since the
// epoch. Every write to the file changes it and no program can set it back. Equal stamps of one file
// at two moments mean it was not written in between, provided the first stamp was taken at least
// settleMs after the file's last change (a write within the same tick of a coarse file-system clock
// could otherwise leave both times as they were). Unknown when no such stamp can be given: the file
// changed less than settleMs ago, or the system has no status-change time that programs cannot set
// (Windows).
struct LocalFileStamp
{
    bool known = false;
    qint64 modifiedMs = 0;
    qint64 changedMs = 0;

    // "modified:changed", as upload records keep it.
    QByteArray toText() const;
    // The stamp in text (see toText()); unknown when text is not one.
    static LocalFileStamp fromText(QByteArrayView text);
    // Both known and the same times: unknown stamps never match.
    bool matches(const LocalFileStamp& other) const
    {
        return known && other.known && modifiedMs == other.modifiedMs && changedMs == other.changedMs;
    }
};

// What one look at a local file tells: whether it is a regular file (a symbolic link is followed),
// its size, and its stamp.
struct LocalFileState
{
    bool isFile = false;
    qint64 size = -1;
    LocalFileStamp stamp;
};

// One stat() of the file: deciding about a thousand unchanged pages costs a thousand of them.
LocalFileState LookAtLocalFile(const QString& path, qint64 settleMs);

// LookAtLocalFile() for many files, most of them in one folder: the folder is opened once and each of
// its files looked up by name in it, which spares the system walking the whole path each time (for a
// thousand pages, about a third of the time). A folder stays open until the next folder or the end.
class LocalFileLooker
{
public:
    explicit LocalFileLooker(qint64 settleMs) : m_settleMs(settleMs) {}
    ~LocalFileLooker();
    LocalFileLooker(const LocalFileLooker&) = delete;
    LocalFileLooker& operator=(const LocalFileLooker&) = delete;

    LocalFileState lookAt(const QString& path);

private:
    qint64 m_settleMs;
    QString m_folderPath; // the folder open as m_folder
    int m_folder = -1;    // -1: none (always on Windows)
};
