/*
 * Keeps, in a tab-separated text file, the size, SHA-256 and optional local stamp of each page
 * sent to one remote folder, so that an upload can recognise unchanged pages. load() fills the
 * entries from a path such as pathFor() derives, the two match functions compare a page with its
 * entry, and set() and forget() change entries and raise m_changed. save() writes only while that
 * flag is up, and to the path load() remembered, so load() has to come first: without a path
 * save() returns true and writes nothing.
 */
#include "UploadRecord.h"

#include "DataFolder.h"
#include "TextFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QByteArray recordHeader =
    QByteArrayLiteral("# Quorvel upload record: size, SHA-256, [local stamp,] name of each page last sent\n");

// Accepts two integers joined by a colon, such as "12:34". Without a colon indexOf() gives -1,
// which the last test refuses; "1:2:3" fails because "2:3" is no number.
bool isStamp(const QByteArray& field)
{
    const qsizetype colon = field.indexOf(':');
    bool modifiedOk = false;
    bool changedOk = false;
    (void)field.left(colon).toLongLong(&modifiedOk);
    (void)field.mid(colon + 1).toLongLong(&changedOk);
    return colon > 0 && modifiedOk && changedOk;
}

} // namespace

QString UploadRecord::pathFor(const QString& projectPath, const QString& host, int port, const QString& user,
                              const QString& remoteDirectory)
{
    // The host is lower-cased so that two spellings of one server share a record; user and remote
    // folder keep their case.
    const QString key = QStringLiteral("%1\n%2\n%3\n%4\n%5")
                            .arg(QFileInfo(projectPath).absoluteFilePath(), host.toLower())
                            .arg(port)
                            .arg(user, remoteDirectory);
    // Half of the digest, 32 hex digits, gives a file name of fixed length whatever characters the
    // key holds.
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return dataFilePath(QStringLiteral("UploadRecords/") + QString::fromLatin1(digest) + QStringLiteral(".txt"));
}

void UploadRecord::load(const QString& path)
{
    m_path = path;
    m_entries.clear();
    m_changed = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArrayList lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith('#')) {
            continue;
        }
        // size TAB hash TAB name, or size TAB hash TAB stamp TAB name (older versions skip such lines
        // and send the page once more).
        const QByteArrayList fields = line.split('\t');
        const bool stamped = fields.size() == 4 && isStamp(fields[2]);
        bool ok = false;
        const qint64 size = (fields.size() == 3 || stamped) ? fields[0].toLongLong(&ok) : -1;
        // A line with another number of fields, such as the empty one after the last newline,
        // leaves ok false and is dropped alone. When a name occurs twice, the later line wins.
        if (ok && size >= 0 && fields[1].size() == 64 && !fields.last().isEmpty()) {
            m_entries.insert(QString::fromUtf8(fields.last()),
                             Entry{size, fields[1], stamped ? fields[2] : QByteArray()});
        }
    }
}

bool UploadRecord::save(QString* error)
{
    if (!m_changed || m_path.isEmpty()) {
        return true;
    }
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        *error = QStringLiteral("Could not create the folder %1.")
                     .arg(QDir::toNativeSeparators(QFileInfo(m_path).absolutePath()));
        return false;
    }
    QByteArray text = recordHeader;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        text += QByteArray::number(it->size) + '\t' + it->hash + '\t';
        if (!it->stamp.isEmpty()) {
            text += it->stamp + '\t';
        }
        text += it.key().toUtf8() + '\n';
    }
    if (!TextFile::writeBytes(m_path, text, error, TextFile::WriteMode::Atomic)) {
        return false;
    }
    // Cleared only after the write succeeded, so a failed save() can be tried again.
    m_changed = false;
    return true;
}

QByteArray UploadRecord::hashOfFile(const QString& localPath)
{
    QFile file(localPath);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return {};
    }
    return hash.result().toHex();
}

bool UploadRecord::matches(const QString& name, qint64 size, const QByteArray& hash) const
{
    const auto it = m_entries.constFind(name);
    // hashOfFile() gives an empty hash for an unreadable file, which must never count as
    // unchanged.
    return it != m_entries.cend() && it->size == size && !hash.isEmpty() && it->hash == hash;
}

bool UploadRecord::matchesStamp(const QString& name, qint64 size, const QByteArray& stamp) const
{
    const auto it = m_entries.constFind(name);
    return it != m_entries.cend() && it->size == size && !stamp.isEmpty() && it->stamp == stamp;
}

LocalFileState UploadRecord::lookAt(const QString& localPath)
{
    return LookAtLocalFile(localPath, StampSettleMs);
}

void UploadRecord::set(const QString& name, qint64 size, const QByteArray& hash, const QByteArray& stamp)
{
    // A tab or newline in the name would break the line format. Dropping the older entry too makes
    // the page count as changed.
    if (hash.size() != 64 || name.contains(u'\t') || name.contains(u'\n')) {
        forget(name);
        return;
    }
    const Entry entry{size, hash, stamp};
    auto it = m_entries.find(name);
    // Setting equal values leaves m_changed alone, which spares save() a write.
    if (it == m_entries.end() || it->size != size || it->hash != hash || it->stamp != stamp) {
        m_entries.insert(name, entry);
        m_changed = true;
    }
}

void UploadRecord::forget(const QString& name)
{
    if (m_entries.remove(name) > 0) {
        m_changed = true;
    }
}
