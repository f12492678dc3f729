#include "RealDisk.h"

#include "FastFileIo.h"
#include "SafeSave.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

// What the fast code decided, or nothing when the path needs Qt's own file handling.
std::optional<bool> fastOutcome(FastFileIo::Result result)
{
    switch (result) {
    case FastFileIo::Result::Done:
        return true;
    case FastFileIo::Result::Failed:
        return false;
    case FastFileIo::Result::Unsupported:
        break;
    }
    return std::nullopt;
}

} // namespace

bool RealDisk::read(const QString& path, QByteArray* bytes, QString* cause, qint64 maxBytes)
{
    if (const std::optional<bool> done = fastOutcome(FastFileIo::readAll(path, bytes, cause, maxBytes))) {
        return *done;
    }
    // QFile refuses to open a folder, so a folder is looked for only when opening failed. Reading the
    // size once and then that many bytes, unbuffered, saves the stat and read calls of readAll().
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *cause = QFileInfo(path).isDir() ? QStringLiteral("is a folder, not a file") : file.errorString();
        return false;
    }
    const qint64 expected = file.size();
    if (maxBytes >= 0 && expected > maxBytes) {
        *cause = tooLargeCause(maxBytes);
        return false;
    }
    QByteArray data;
    data.resize(qsizetype(expected));
    const qint64 got = expected > 0 ? file.read(data.data(), expected) : 0;
    if (got >= 0 && got < expected) {
        data.truncate(qsizetype(got));
    }
    if (got < 0 || file.error() != QFileDevice::NoError) {
        *cause = file.errorString();
        return false;
    }
    *bytes = std::move(data);
    return true;
}

bool RealDisk::holds(const QString& path, const QByteArray& bytes)
{
    bool holds = false;
    if (FastFileIo::holdsExactly(path, bytes, &holds) == FastFileIo::Result::Done) {
        return holds;
    }
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != bytes.size()) {
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

bool RealDisk::write(const QString& path, const QByteArray& bytes, Write how, QString* cause)
{
    if (how == Write::Atomic) {
        return SafeSave::write(path, bytes, cause);
    }
    const auto replace = how == Write::New ? FastFileIo::Replace::New : FastFileIo::Replace::Existing;
    if (const std::optional<bool> done = fastOutcome(FastFileIo::writeAll(path, bytes, cause, replace))) {
        return *done;
    }
    // A symbolic link, or a platform without the fast form: replaced whole all the same. Thousands of
    // pages may take this way into one folder: the folder is searched for killed saves' leftovers
    // once, not after each page.
    return SafeSave::write(path, bytes, cause, {SafeSave::Leftovers::OncePerFolder, {}, false});
}

bool RealDisk::list(const QString& folder, QStringList* names)
{
    names->clear();
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable()) {
        return false;
    }
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names->append(it.fileName());
    }
    return true;
}

bool RealDisk::makeFolder(const QString& path)
{
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

QString RealDisk::canonicalPath(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

qint64 RealDisk::nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}
