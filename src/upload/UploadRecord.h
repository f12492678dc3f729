#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// What this program last sent to one remote folder for one project: each page's name, size and a hash
// of its content. It lets an upload skip pages that are unchanged since they were sent. The record is
// a small text file in the program's data folder ("UploadRecords", one file per project, server,
// account and folder), written atomically; it is never put inside the site. A missing or damaged record
// is an empty one: everything counts as changed, which costs time but never a page.
class UploadRecord
{
public:
    struct Entry
    {
        qint64 size = -1;
        QByteArray hash; // hex SHA-256 of the content
    };

    // The record file for a project (its file path) and a server, account and remote folder.
    static QString pathFor(const QString& projectPath, const QString& host, int port, const QString& user,
                           const QString& remoteDirectory);

    // Loads the record at path; missing or unreadable gives an empty record.
    void load(const QString& path);
    // Writes the record when it changed since load(). False with a message naming the file.
    [[nodiscard]] bool save(QString* error);

    // The content hash of a local file (hex SHA-256); empty when it cannot be read.
    static QByteArray hashOfFile(const QString& localPath);

    // True when the record holds name with this size and hash.
    bool matches(const QString& name, qint64 size, const QByteArray& hash) const;
    void set(const QString& name, qint64 size, const QByteArray& hash);
    void forget(const QString& name);
    qsizetype size() const { return m_entries.size(); }

private:
    QString m_path;
    QHash<QString, Entry> m_entries;
    bool m_changed = false;
};
