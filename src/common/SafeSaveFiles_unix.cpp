#include "SafeSaveFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemCause(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

namespace SafeSaveFiles {

// The mark is an advisory lock: the kernel drops it with the last descriptor, so a killed save's file
// is free, and removeIfUnused removes a file only while it holds the lock itself.
bool markInUse(QFile& file)
{
    int r;
    do {
        r = ::flock(file.handle(), LOCK_EX);
    } while (r != 0 && errno == EINTR);
    struct stat info;
    return ::fstat(file.handle(), &info) == 0 && info.st_nlink > 0;
}

QStringList namesStartingWith(const QString& folder, const QString& prefix)
{
    QStringList names;
    const QByteArray wanted = QFile::encodeName(prefix);
    DIR* dir = ::opendir(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!dir) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, wanted.constData(), size_t(wanted.size())) == 0) {
            names.append(QFile::decodeName(entry->d_name));
        }
    }
    ::closedir(dir);
    return names;
}

void removeIfUnused(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ELOOP) {
            (void)::unlink(native.constData()); // a symbolic link under our name is no one's file
        }
        return;
    }
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        (void)::unlink(native.constData());
    }
    ::close(fd);
}

bool keepPermissions(QFile& file, const QString& existingPath, QString* cause)
{
    struct stat info;
    if (::stat(QFile::encodeName(existingPath).constData(), &info) != 0) {
        return true; // gone meanwhile: the new file keeps the permissions it was made with
    }
    int r;
    do {
        r = ::fchmod(file.handle(), info.st_mode & 07777);
    } while (r != 0 && errno == EINTR);
    if (r != 0 && errno != ENOSYS && errno != EPERM && errno != EOPNOTSUPP) {
        *cause = systemCause(errno);
        return false;
    }
    return true;
}

bool syncToDisk(QFile& file, QString* cause)
{
    int r;
    do {
        r = ::fsync(file.handle());
    } while (r != 0 && errno == EINTR);
    // A file system without fsync (EINVAL) has nothing to force out.
    if (r != 0 && errno != EINVAL) {
        *cause = systemCause(errno);
        return false;
    }
    return true;
}

// The lock goes with the descriptor: closed before the rename, the finished temporary file would be
// free for another save of the same file to remove as a leftover, and this rename would then fail.
bool replaceAndClose(QFile& file, const QString& to, QString* cause)
{
    const bool renamed =
        ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(to).constData()) == 0;
    if (!renamed) {
        *cause = systemCause(errno);
    }
    // The bytes were flushed and forced to the disk before: a close cannot lose any of them now.
    file.close();
    return renamed;
}

} // namespace SafeSaveFiles
