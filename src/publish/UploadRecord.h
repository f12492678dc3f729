#pragma once

#include "FileStamp.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// What this program last sent to one remote folder for one project: each page's name, size and a hash
// of its content. It lets an upload skip pages that are unchanged since they were sent. The record is
// a small text file in the program's data folder ("UploadRecords", one file per project, server,
// account and folder), written atomically; it is never put inside the site. A missing or damaged record
// is an empty one: everything counts as changed, which costs time but never a page.
//
// Each entry may also keep the local file's stamp (its modification and status-change times) from a
// moment its content was read and found to hash to the entry's hash. A file whose size and stamp are
// the same now has not been written since (every write sets both times, and the status-change time
// cannot be set back by any program), so it is taken as unchanged without reading it. A stamp is
// kept only when the content was read at least StampSettleMs after the file's last change: a write in
// the same tick of a coarse file-system clock (FAT keeps 2 s) could otherwise leave the times equal.
class UploadRecord
{
public:
    struct Entry
    {
        qint64 size = -1;
        QByteArray hash;      // hex SHA-256 of the content
        LocalFileStamp stamp; // see lookAt(); unknown: the content must be read to compare
    };

    static constexpr qint64 StampSettleMs = 2000;

    // One look at a local file (LookAtLocalFile in FileStamp.h): whether it is a file, its size, and
    // its stamp when it may be kept (the file last changed at least StampSettleMs before now; unknown
    // otherwise, and always on Windows).
    static LocalFileState lookAt(const QString& localPath);

    // The record file for a project (its file path) and a server, account and remote folder.
    static QString pathFor(const QString& projectPath, const QString& host, int port, const QString& user,
                           const QString& remoteDirectory);

    // Loads the record at path; missing or unreadable gives an empty record.
    void load(const QString& path);
    // The file load() read.
    const QString& path() const { return m_path; }
    // True when the file at path() is still the one load() read, or still missing: a record loaded
    // ahead (while the pages were made) is then as good as one loaded now. Always false on Windows.
    bool isCurrent() const;
    // Writes the record when it changed since load(). False with a message naming the file.
    [[nodiscard]] bool save(QString* error);

    // The content hash of a local file (hex SHA-256); empty when it cannot be read.
    static QByteArray hashOfFile(const QString& localPath);

    // True when the record holds name with this size and hash.
    bool matches(const QString& name, qint64 size, const QByteArray& hash) const;
    // True when the record holds name with this size and this (known) stamp.
    bool matchesStamp(const QString& name, qint64 size, const LocalFileStamp& stamp) const;
    // stamp: from lookAt(), taken before the content was hashed (unknown when not known).
    void set(const QString& name, qint64 size, const QByteArray& hash, const LocalFileStamp& stamp = {});
    void forget(const QString& name);
    qsizetype size() const { return m_entries.size(); }

private:
    QString m_path;
    QByteArray m_version; // fileVersion() of m_path before it was read
    QHash<QString, Entry> m_entries;
    bool m_changed = false;
};
