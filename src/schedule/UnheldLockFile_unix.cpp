/*
 * Learns whether a lock file is held by trying for its flock without waiting, and deletes it only
 * if that succeeds; progress is marked through the file's times.
 */
#include "UnheldLockFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

bool RemoveUnheldLockFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool removed = free && QFile::remove(path); // removed while this process holds the flock
    ::close(fd);
    return removed;
}

bool MarkLockFileProgress(const QString& path)
{
    // Null times mean the present moment.
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0) == 0;
}

bool LockFilesShowProgress()
{
    return true;
}
