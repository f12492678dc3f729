/*
 * Describes a path from a single stat call, and judges by file system type whether file times can
 * be relied on. look picks lstat or stat and fills its answer through small helpers that hide the
 * platforms' different field names. trustsFileTimes asks statfs on Linux and answers false
 * elsewhere.
 */
#include "RealDisk.h"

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

qint64 nanosecondsOf(const struct timespec& time)
{
    // Widened before the multiplication, so a 32-bit tv_sec cannot overflow: 2 s and 5 ns give
    // 2000000005.
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileLook::Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode)) {
        return FileLook::Kind::File;
    }
    // Only lstat can report a link; stat describes its target.
    if (S_ISLNK(mode)) {
        return FileLook::Kind::Link;
    }
    if (S_ISDIR(mode)) {
        return FileLook::Kind::Folder;
    }
    return FileLook::Kind::Other;
}

} // namespace

FileLook RealDisk::look(const QString& path, Links links)
{
    FileLook look;
    if (path.isEmpty()) {
        return look;
    }
    struct stat status = {};
    const QByteArray native = QFile::encodeName(path);
    const int r = links == Links::Own ? ::lstat(native.constData(), &status) : ::stat(native.constData(), &status);
    if (r != 0) {
        // ENOTDIR means a parent in the path is no folder, so nothing can be there. Other errors,
        // such as a refused search permission, leave open whether the file exists.
        look.kind = errno == ENOENT || errno == ENOTDIR ? FileLook::Kind::Missing : FileLook::Kind::Unknown;
        return look;
    }
    look.kind = kindOf(status.st_mode);
    look.size = qint64(status.st_size);
    look.device = quint64(status.st_dev);
    look.inode = quint64(status.st_ino);
    look.links = quint64(status.st_nlink);
    look.modifiedNs = nanosecondsOf(modifiedOf(status));
    look.changedNs = nanosecondsOf(changedOf(status));
    return look;
}

bool RealDisk::trustsFileTimes(const QString& folder)
{
#ifdef Q_OS_LINUX
    struct statfs info = {};
    if (folder.isEmpty() || ::statfs(QFile::encodeName(folder).constData(), &info) != 0) {
        return false;
    }
    // Where long has 32 bits, a signed f_type holds 0x9123683E as a negative number; the cast
    // makes it match its label.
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
