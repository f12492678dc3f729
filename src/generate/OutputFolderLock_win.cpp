#include "DataFolder.h"
#include "OutputFolderLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

// A folder cannot be locked here: a lock file in the data folder, named after the folder's full path
// (compared case-blind, as Windows compares paths), stands for it.
OutputFolderLock::~OutputFolderLock()
{
    delete static_cast<QLockFile*>(m_held); // unlocks
}

bool OutputFolderLock::tryLock(const QString& folder, QString* error)
{
    const QString full = QFileInfo(folder).absoluteFilePath().toLower();
    const QString locks = dataFolder() + QStringLiteral("/OutputFolderLocks");
    if (!QDir().mkpath(locks)) {
        return true;
    }
    const QByteArray name = QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    auto* lock = new QLockFile(locks + u'/' + QString::fromLatin1(name) + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_held = lock;
        return true;
    }
    const bool held = lock->error() == QLockFile::LockFailedError;
    delete lock;
    if (held) {
        *error = QStringLiteral("Another build is writing into the output folder %1 (in the window, a command "
                                "or a scheduled run). Please build again once it has ended.")
                     .arg(QDir::toNativeSeparators(folder));
    }
    return !held;
}
