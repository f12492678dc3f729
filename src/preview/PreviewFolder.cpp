/*
 * Keeps a private copy of a project's output folder for its preview. The constructor derives the
 * folder's path from the project file's path, acquire makes the folder and takes the lock beside
 * it, and mirror then brings the contents in line with the source, level by level, copying only
 * files that look changed and removing the rest. acquire has to succeed before mirror, which takes
 * no lock itself.
 */
#include "PreviewFolder.h"

#include "DataFolder.h"
#include "TextHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

QString fileCause(const QString& path, const QString& cause)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") + cause;
}

// Compares size and modification time, not contents. A link in the preview never counts as the
// same, so it is replaced by a real file.
bool sameFile(const QFileInfo& source, const QFileInfo& copy)
{
    return copy.isFile() && !copy.isSymLink() && copy.size() == source.size() &&
           copy.lastModified() == source.lastModified();
}

bool copyFile(const QFileInfo& source, const QString& target, QString* error)
{
    // QFile::copy does not overwrite an existing file, so the old copy has to go first.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        *error = fileCause(target, QStringLiteral("the old copy could not be removed"));
        return false;
    }
    QFile from(source.filePath());
    if (!from.copy(target)) {
        *error =
            fileCause(source.filePath(), QStringLiteral("could not be copied into the preview: ") + from.errorString());
        return false;
    }
    // The copy takes over the source's time, which sameFile compares in the next mirror; without
    // it the file would be copied again each time. A failure here is not an error: the contents
    // are already in place.
    QFile copied(target);
    if (copied.open(QIODevice::ReadWrite)) {
        copied.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
    }
    return true;
}

// One level of the mirror: files and folders of source into target, then what target has besides.
// skip: a folder never copied (the preview's own, should it lie inside the source).
bool mirrorLevel(const QString& source, const QString& target, const QString& skip, QString* error)
{
    if (!QDir().mkpath(target)) {
        *error = fileCause(target, QStringLiteral("the preview folder could not be made"));
        return false;
    }
    // Names that belong in target at this level; whatever is not in here when the copying is done
    // gets removed.
    QSet<QString> kept;
    const QDir::Filters filter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    // QDir takes an empty path as the current folder, so an empty source must give an empty list;
    // the loop below then empties target.
    const QFileInfoList entries = source.isEmpty() ? QFileInfoList() : QDir(source).entryInfoList(filter, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || TextHelpers::pathsEqual(QDir::cleanPath(entry.absoluteFilePath()), skip)) {
            continue; // served pages never lead out of the preview folder, nor into itself
        }
        const QString copy = target + u'/' + entry.fileName();
        if (entry.isDir()) {
            if (!mirrorLevel(entry.filePath(), copy, skip, error)) {
                return false;
            }
        } else if (entry.isFile()) {
            if (!sameFile(entry, QFileInfo(copy)) && !copyFile(entry, copy, error)) {
                return false;
            }
        } else {
            continue;
        }
        kept.insert(entry.fileName());
    }
    for (const QFileInfo& entry : QDir(target).entryInfoList(filter, QDir::NoSort)) {
        if (kept.contains(entry.fileName())) {
            continue;
        }
        // A link to a folder is removed as a link, so the folder it points to keeps its contents.
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                                 : QFile::remove(entry.filePath());
        if (!removed) {
            *error = fileCause(entry.filePath(), QStringLiteral("could not be removed from the preview"));
            return false;
        }
    }
    return true;
}

} // namespace

PreviewFolder::PreviewFolder(const QString& projectPath)
{
    // The path is made absolute before hashing, so a relative and an absolute spelling of it give
    // the same folder. 32 hex digits are the first 16 bytes of the hash.
    const QByteArray key =
        QCryptographicHash::hash(QFileInfo(projectPath).absoluteFilePath().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    m_path = dataFilePath(QStringLiteral("Previews/") + QString::fromLatin1(key));
}

PreviewFolder::~PreviewFolder() = default;

bool PreviewFolder::acquire(QString* error)
{
    if (!QDir().mkpath(m_path)) {
        *error = fileCause(m_path, QStringLiteral("the preview folder could not be made"));
        return false;
    }
    // The lock file lies beside the folder, not in it, because mirror would remove it as something
    // the source lacks.
    m_lock = std::make_unique<QLockFile>(m_path + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0); // held for a whole session: only a lock of a process that died is stale
    if (m_lock->tryLock(0)) {
        return true;
    }
    // LockFailedError means someone else holds the lock; other errors, or a holder that cannot be
    // read, get the general message.
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock->error() == QLockFile::LockFailedError && m_lock->getLockInfo(&pid, &host, &application)) {
        *error = QStringLiteral("Another preview of this project is running (process %1).").arg(pid);
    } else {
        *error =
            fileCause(m_path + QStringLiteral(".lock"), QStringLiteral("the preview's lock file could not be made"));
    }
    m_lock.reset();
    return false;
}

bool PreviewFolder::mirror(const QString& source, QString* error)
{
    // Cleaned and absolute, the form mirrorLevel gives each entry before comparing it with skip.
    const QString own = QDir::cleanPath(QDir(m_path).absolutePath());
    if (source.isEmpty() || !QFileInfo(source).isDir()) {
        return mirrorLevel(QString(), m_path, own, error); // nothing to copy: what an earlier preview left goes
    }
    return mirrorLevel(source, m_path, own, error);
}
