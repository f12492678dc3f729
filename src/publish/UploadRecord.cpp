#include "UploadRecord.h"

#include "DataFolder.h"
#include "Disk.h"
#include "FileIdentity.h"
#include "TextFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

const QByteArray recordHeader =
    QByteArrayLiteral("# Quorvel upload record: size, SHA-256, [local stamp,] name of each page last sent\n");

// The identity part of a stamp field ("N:0", see stampOf), or empty for a stamp an older program wrote
// (its modification and status-change times, "M:C" with C never 0), which cannot tell this program
// anything. False for a field that is no stamp at all.
bool identityOfStamp(QByteArrayView field, QByteArray* identity)
{
    const qsizetype colon = field.indexOf(':');
    if (colon <= 0) {
        return false;
    }
    bool firstOk = false;
    bool secondOk = false;
    const qlonglong first = field.first(colon).toLongLong(&firstOk);
    const qlonglong second = field.sliced(colon + 1).toLongLong(&secondOk);
    if (!firstOk || !secondOk) {
        return false;
    }
    *identity = second == 0 && first >= 0 ? field.first(colon).toByteArray() : QByteArray();
    return true;
}

// One line of a record: size TAB hash TAB name, or size TAB hash TAB stamp TAB name (the oldest versions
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
    QByteArray identity;
    if (count < 3 || (count == 4 && !identityOfStamp(fields[2], &identity))) {
        return false;
    }
    bool ok = false;
    const qint64 size = fields[0].toLongLong(&ok);
    *name = fields[count - 1];
    if (!ok || size < 0 || fields[1].size() != 64 || name->isEmpty()) {
        return false;
    }
    *entry = UploadRecord::Entry{size, fields[1].toByteArray(), identity};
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
    QByteArray text;
    QString ignored;
    if (!Disk::current().read(path, &text, &ignored)) {
        return;
    }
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

bool UploadRecord::save(QString* error)
{
    if (!m_changed || m_path.isEmpty()) {
        return true;
    }
    if (!Disk::current().makeFolder(QFileInfo(m_path).absolutePath())) {
        *error = QStringLiteral("Could not create the folder %1.")
                     .arg(QDir::toNativeSeparators(QFileInfo(m_path).absolutePath()));
        return false;
    }
    QByteArray text = recordHeader;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        text += QByteArray::number(it->size) + '\t' + it->hash + '\t';
        if (!it->identity.isEmpty()) {
            text += it->identity + ":0\t";
        }
        text += it.key().toUtf8() + '\n';
    }
    if (!TextFile::writeBytes(m_path, text, error, TextFile::WriteMode::Atomic)) {
        return false;
    }
    m_changed = false;
    return true;
}

bool UploadRecord::matches(const QString& name, qint64 size, const QByteArray& hash) const
{
    const auto it = m_entries.constFind(name);
    return it != m_entries.cend() && it->size == size && !hash.isEmpty() && it->hash == hash;
}

bool UploadRecord::matchesIdentity(const QString& name, qint64 size, const QByteArray& identity) const
{
    const auto it = m_entries.constFind(name);
    return it != m_entries.cend() && it->size == size && !it->identity.isEmpty() && it->identity == stampOf(identity);
}

void UploadRecord::set(const QString& name, qint64 size, const QByteArray& hash, const QByteArray& identity)
{
    if (hash.size() != 64 || name.contains(u'\t') || name.contains(u'\n')) {
        forget(name);
        return;
    }
    Entry entry{size, hash, stampOf(identity)};
    auto it = m_entries.find(name);
    if (it == m_entries.end() || it->size != size || it->hash != hash || it->identity != entry.identity) {
        m_entries.insert(name, std::move(entry));
        m_changed = true;
    }
}

QByteArray UploadRecord::stampOf(const QByteArray& identity)
{
    if (identity.isEmpty()) {
        return {};
    }
    // 63 bits, so that an older program reads the number as a time that fits its type.
    const quint64 bits = identityText(identity).toULongLong(nullptr, 16) & 0x7FFFFFFFFFFFFFFFULL;
    return QByteArray::number(bits);
}

void UploadRecord::forget(const QString& name)
{
    if (m_entries.remove(name) > 0) {
        m_changed = true;
    }
}
