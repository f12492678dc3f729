#include "UploadRecord.h"

#include "DataFolder.h"
#include "FileIdentity.h"
#include "TextFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QByteArray recordHeader =
    QByteArrayLiteral("# Quorvel upload record: size, SHA-256, [local stamp,] name of each page last sent\n");

// One line of a record: size TAB hash TAB name, or size TAB hash TAB stamp TAB name (older versions
// skip such lines and send the page once more). False for anything else. Read in place: a record of
// a thousand pages is read while the upload waits.
bool parseRecordLine(QByteArrayView line, QByteArrayView* name, UploadRecord::Entry* entry)
{
    QByteArrayView fields[4];
    qsizetype count = 0;
    for (qsizetype start = 0;;) {
        if (count == 4) {
            return false;
        }
        const qsizetype tab = line.indexOf('\t', start);
        fields[count++] = line.sliced(start, (tab < 0 ? line.size() : tab) - start);
        if (tab < 0) {
            break;
        }
        start = tab + 1;
    }
    const LocalFileStamp stamp = count == 4 ? LocalFileStamp::fromText(fields[2]) : LocalFileStamp();
    if (count != 3 && !stamp.known) {
        return false;
    }
    bool ok = false;
    const qint64 size = fields[0].toLongLong(&ok);
    *name = fields[count - 1];
    if (!ok || size < 0 || fields[1].size() != 64 || name->isEmpty()) {
        return false;
    }
    *entry = UploadRecord::Entry{size, fields[1].toByteArray(), stamp};
    return true;
}

} // namespace

QString UploadRecord::pathFor(const QString& projectPath, const QString& host, int port, const QString& user,
                              const QString& remoteDirectory)
{
    const QString key = QStringLiteral("%1\n%2\n%3\n%4\n%5")
                            .arg(QFileInfo(projectPath).absoluteFilePath(), host.toLower())
                            .arg(port)
                            .arg(user, remoteDirectory);
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return dataFilePath(QStringLiteral("UploadRecords/") + QString::fromLatin1(digest) + QStringLiteral(".txt"));
}

void UploadRecord::load(const QString& path)
{
    m_path = path;
    m_entries.clear();
    m_changed = false;
    // Before reading: a file replaced while it is read then shows as another version.
    m_version = fileVersion(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray text = file.readAll();
    m_entries.reserve(text.count('\n') + 1);
    QByteArrayView rest(text);
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = rest.first(end < 0 ? rest.size() : end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        QByteArrayView name;
        Entry entry;
        if (!line.startsWith('#') && parseRecordLine(line, &name, &entry)) {
            m_entries.insert(QString::fromUtf8(name), std::move(entry));
        }
    }
}

bool UploadRecord::isCurrent() const
{
    return !m_version.isEmpty() && fileVersion(m_path) == m_version;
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
        if (it->stamp.known) {
            text += it->stamp.toText() + '\t';
        }
        text += it.key().toUtf8() + '\n';
    }
    if (!TextFile::writeBytes(m_path, text, error, TextFile::WriteMode::Atomic)) {
        return false;
    }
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
    return it != m_entries.cend() && it->size == size && !hash.isEmpty() && it->hash == hash;
}

bool UploadRecord::matchesStamp(const QString& name, qint64 size, const LocalFileStamp& stamp) const
{
    const auto it = m_entries.constFind(name);
    return it != m_entries.cend() && it->size == size && it->stamp.matches(stamp);
}

LocalFileState UploadRecord::lookAt(const QString& localPath)
{
    return LookAtLocalFile(localPath, StampSettleMs);
}

void UploadRecord::set(const QString& name, qint64 size, const QByteArray& hash, const LocalFileStamp& stamp)
{
    if (hash.size() != 64 || name.contains(u'\t') || name.contains(u'\n')) {
        forget(name);
        return;
    }
    const Entry entry{size, hash, stamp};
    auto it = m_entries.find(name);
    const bool sameStamp =
        it != m_entries.end() && it->stamp.known == stamp.known && (!stamp.known || it->stamp.matches(stamp));
    if (it == m_entries.end() || it->size != size || it->hash != hash || !sameStamp) {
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
