#include "Disk.h"
#include "FastFileIo.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/vfs.h>
#endif

namespace {

// Qt's own handling covers what plain POSIX calls would get wrong: no name at all, and resources.
bool needsQt(const QString& path)
{
    return path.isEmpty() || path.startsWith(u':');
}

int openPath(const QString& path, int flags)
{
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(native.constData(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads until size bytes are in or the file ends; the count read, or -1 with errno set.
qint64 readUpTo(int fd, char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t r = ::read(fd, data + done, size_t(size - done));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r < 0) {
            return -1;
        }
        if (r == 0) {
            break;
        }
        done += r;
    }
    return done;
}

bool writeFully(int fd, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t w = ::write(fd, data + done, size_t(size - done));
        if (w < 0 && errno == EINTR) {
            continue;
        }
        if (w < 0) {
            return false;
        }
        if (w == 0) {
            errno = ENOSPC; // no progress and no error: the device is full
            return false;
        }
        done += w;
    }
    return true;
}

// close() that keeps the errno of an earlier failure.
int closeKeepingErrno(int fd)
{
    const int saved = errno;
    const int r = ::close(fd);
    errno = saved;
    return r;
}

#ifdef __linux__
// True when the file lies on a file system that writes changed blocks to new places (copy on write):
// there fallocate succeeds but keeps no room for an overwrite, which can still fail midway on a full
// disk. The answer is kept per device, as a build writes thousands of files onto the same one.
bool onCopyOnWriteFileSystem(int fd, dev_t device)
{
    constexpr unsigned long Btrfs = 0x9123683EUL;
    constexpr unsigned long Zfs = 0x2FC12FC1UL;
    constexpr unsigned long Bcachefs = 0xCA451A4EUL;
    thread_local bool known = false;
    thread_local dev_t knownDevice = 0;
    thread_local bool knownAnswer = false;
    if (known && knownDevice == device) {
        return knownAnswer;
    }
    struct statfs info;
    if (::fstatfs(fd, &info) != 0) {
        return true; // unknown: do not trust a reservation
    }
    const auto type = static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFUL;
    knownAnswer = type == Btrfs || type == Zfs || type == Bcachefs;
    knownDevice = device;
    known = true;
    return knownAnswer;
}
#endif

// Before a file's bytes are written over, the disk space for all of the new bytes is taken (without
// changing the file's length): on a full disk the write then fails before any old byte is changed,
// instead of leaving new bytes followed by old ones. Only a file that already holds bytes needs this;
// a file that is not a regular one is written as it is. False with errno set when the room is not
// there; *reserved false when this file system cannot reserve room.
bool reserveRoom(int fd, const struct stat& info, qint64 size, bool* reserved)
{
    *reserved = true;
    if (!S_ISREG(info.st_mode) || info.st_size == 0 || size == 0) {
        return true;
    }
#ifdef __linux__
    if (onCopyOnWriteFileSystem(fd, info.st_dev)) {
        *reserved = false;
        return true;
    }
    int r;
    do {
        r = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size));
    } while (r != 0 && errno == EINTR);
    if (r == 0) {
        return true;
    }
    if (errno == EOPNOTSUPP || errno == ENOSYS) {
        *reserved = false;
        return true;
    }
    return false;
#else
    (void)fd;
    *reserved = false;
    return true;
#endif
}

} // namespace

namespace FastFileIo {

Result readAll(const QString& path, QByteArray* bytes, QString* cause, qint64 maxBytes)
{
    if (needsQt(path)) {
        return Result::Unsupported;
    }
    const int fd = openPath(path, O_RDONLY);
    if (fd < 0) {
        *cause = qt_error_string(errno);
        return Result::Failed;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        *cause = qt_error_string(errno);
        closeKeepingErrno(fd);
        return Result::Failed;
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        *cause = QStringLiteral("is a folder, not a file");
        return Result::Failed;
    }
    if (maxBytes >= 0 && info.st_size > maxBytes) {
        ::close(fd);
        *cause = Disk::tooLargeCause(maxBytes);
        return Result::Failed;
    }
    // As many bytes as the size query gave: a file that grows meanwhile is read as it was.
    QByteArray data;
    data.resize(qsizetype(info.st_size));
    const qint64 got = info.st_size > 0 ? readUpTo(fd, data.data(), info.st_size) : 0;
    if (got < 0) {
        *cause = qt_error_string(errno);
        closeKeepingErrno(fd);
        return Result::Failed;
    }
    ::close(fd);
    data.truncate(qsizetype(got));
    *bytes = std::move(data);
    return Result::Done;
}

Result holdsExactly(const QString& path, const QByteArray& bytes, bool* holds)
{
    if (needsQt(path)) {
        return Result::Unsupported;
    }
    *holds = false;
    const int fd = openPath(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        return Result::Done;
    }
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == bytes.size()) {
        QByteArray data;
        data.resize(bytes.size());
        *holds = readUpTo(fd, data.data(), bytes.size()) == bytes.size() && data == bytes;
    }
    ::close(fd);
    return Result::Done;
}

Result writeAll(const QString& path, const QByteArray& bytes, QString* cause, Replace replace)
{
    if (needsQt(path)) {
        return Result::Unsupported;
    }
    const bool inPlace = replace == Replace::InPlace;
    const int fd = openPath(path, inPlace ? O_WRONLY | O_CREAT : O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) {
        *cause = qt_error_string(errno);
        return Result::Failed;
    }
    struct stat info;
    bool reserved = true;
    if (inPlace && (::fstat(fd, &info) != 0 || !reserveRoom(fd, info, bytes.size(), &reserved))) {
        *cause = qt_error_string(errno);
        closeKeepingErrno(fd);
        return Result::Failed;
    }
    if (!reserved) {
        ::close(fd);
        return Result::Unsupported;
    }
    // The new bytes go over the old ones and what is left of a longer file is cut off: ext4 forces a
    // write-out to disk when a file is truncated to nothing and written again, not when it is cut to
    // a new length, and a cut is needed only where the file shrinks.
    const bool written = writeFully(fd, bytes.constData(), bytes.size()) &&
                         (!inPlace || !S_ISREG(info.st_mode) || info.st_size <= bytes.size() ||
                          ::ftruncate(fd, off_t(bytes.size())) == 0);
    if (!written) {
        *cause = qt_error_string(errno);
        closeKeepingErrno(fd);
        return Result::Failed;
    }
    if (::close(fd) != 0) {
        *cause = qt_error_string(errno);
        return Result::Failed;
    }
    return Result::Done;
}

} // namespace FastFileIo
