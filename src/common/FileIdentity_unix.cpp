#include "FileIdentity.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#ifdef Q_OS_LINUX
#include <sys/vfs.h>
#endif

namespace {

#ifdef __APPLE__
const struct timespec& modifiedOf(const struct stat& status)
{
    return status.st_mtimespec;
}
const struct timespec& changedOf(const struct stat& status)
{
    return status.st_ctimespec;
}
#else
const struct timespec& modifiedOf(const struct stat& status)
{
    return status.st_mtim;
}
const struct timespec& changedOf(const struct stat& status)
{
    return status.st_ctim;
}
#endif

qint64 millisecondsOf(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

// Binary and of fixed size: it is made for every article and page of a build.
QByteArray identityOf(const struct stat& status)
{
    const qint64 fields[] = {qint64(status.st_dev),
                             qint64(status.st_ino),
                             qint64(status.st_size),
                             qint64(modifiedOf(status).tv_sec),
                             qint64(modifiedOf(status).tv_nsec),
                             qint64(changedOf(status).tv_sec),
                             qint64(changedOf(status).tv_nsec)};
    return QByteArray(reinterpret_cast<const char*>(fields), sizeof fields);
}

} // namespace

QByteArray fileIdentity(const QString& path, FileNames names, qint64 nowMs, qint64 settleMs, bool* plainFile)
{
    struct stat status = {};
    const bool regular =
        !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
    if (plainFile) {
        *plainFile = regular;
    }
    if (!regular || (names == FileNames::One && status.st_nlink != 1)) {
        return {};
    }
    const qint64 lastChange = qMax(millisecondsOf(modifiedOf(status)), millisecondsOf(changedOf(status)));
    if (nowMs - lastChange < settleMs) {
        return {};
    }
    return identityOf(status);
}

bool trustsFileTimes(const QString& folder)
{
#ifdef Q_OS_LINUX
    struct statfs info = {};
    if (folder.isEmpty() || ::statfs(QFile::encodeName(folder).constData(), &info) != 0) {
        return false;
    }
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53UL:     // ext2, ext3, ext4
    case 0x58465342UL: // XFS
    case 0x9123683EUL: // btrfs
    case 0x01021994UL: // tmpfs
    case 0x2FC12FC1UL: // ZFS
    case 0xF2F52010UL: // F2FS
    case 0xCA451A4EUL: // bcachefs
    case 0x794C7630UL: // overlayfs (containers), over one of the above
        return true;
    default:
        return false;
    }
#else
    Q_UNUSED(folder);
    return false;
#endif
}

QByteArray runningProgramIdentity()
{
    // /proc/self/exe leads to the file this process was started from, even when another file has
    // taken its name since (an upgrade while the window is open); the path Qt keeps would not.
    static const QByteArray identity = [] {
        struct stat status = {};
#ifdef Q_OS_LINUX
        if (::stat("/proc/self/exe", &status) == 0) {
            return identityOf(status);
        }
#endif
        const QString program = QCoreApplication::applicationFilePath();
        if (!program.isEmpty() && ::stat(QFile::encodeName(program).constData(), &status) == 0) {
            return identityOf(status);
        }
        return QByteArray();
    }();
    return identity;
}

QByteArray fileVersion(const QString& path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return errno == ENOENT ? QByteArrayLiteral("-") : QByteArray();
    }
    return identityOf(status);
}
