#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// What this program last sent to one remote folder for one project: each page's name, size and a hash
// of its content. It lets an upload skip pages that are unchanged since they were sent. The record is
// a small text file in the program's data folder ("UploadRecords", one file per project, server,
// account and folder), written atomically; it is never put inside the site. A missing or damaged record
// is an empty one: everything counts as changed, which costs time but never a page.
//
// Each entry may also keep the local page's identity (common/FileIdentity, the strict rule: a regular
// file on a file system whose times can be trusted, settled) from a moment its content was read and
// found to hash to the entry's hash. A page whose size and identity are the same now was not written
// since, so it is taken as unchanged without reading it.
class UploadRecord
{
public:
    struct Entry
    {
        qint64 size = -1;
        QByteArray hash;     // hex SHA-256 of the content
        QByteArray identity; // see stampOf(); empty: the content must be read to compare
    };

    // The record file for a project (its file path) and a server, account and remote folder.
    static QString pathFor(const QString& projectPath, const QString& host, int port, const QString& user,
                           const QString& remoteDirectory);

    // Loads the record at path; missing or unreadable gives an empty record.
    void load(const QString& path);
    const QString& path() const { return m_path; }
    // Writes the record when it changed since load(). False with a message naming the file.
    [[nodiscard]] bool save(QString* error);

    // True when the record holds name with this size and hash.
    bool matches(const QString& name, qint64 size, const QByteArray& hash) const;
    // True when the record holds name with this size and this identity (fileIdentity; never an empty one).
    bool matchesIdentity(const QString& name, qint64 size, const QByteArray& identity) const;
    // identity: the file's identity from a look taken before its content was hashed (empty when there
    // was none).
    void set(const QString& name, qint64 size, const QByteArray& hash, const QByteArray& identity = {});
    void forget(const QString& name);
    qsizetype size() const { return m_entries.size(); }
    const QHash<QString, Entry>& entries() const { return m_entries; }

    // How an identity stands in a record line: "N:0", N a decimal number from its identityText. An older
    // program reads that as a stamp of its own (two times) that never matches, and so reads the page
    // and compares its hash, rather than refusing the line and sending the page again. Empty for an
    // empty identity.
    static QByteArray stampOf(const QByteArray& identity);

private:
    QString m_path;
    QHash<QString, Entry> m_entries;
    bool m_changed = false;
};
