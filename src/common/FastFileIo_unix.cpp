#include "Disk.h"
#include "FastFileIo.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The temporary name a page is written under before it is renamed onto its own: SafeSave's form
// (NAME.quorvel-save-XXXXXX), so that a killed build's leftovers are removed as a killed save's are.
QByteArray temporaryNameOf(const QByteArray& native)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = native + ".quorvel-save-";
    for (int i = 0; i < 6; ++i) {
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    }
    return name;
}

// Creates a temporary file beside native that no one else uses, marked in use (SafeSaveFiles) so that
// a save of another file in the folder does not take it for a killed save's leftover.
int createTemporary(const QByteArray& native, mode_t mode, QByteArray* temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = temporaryNameOf(native);
        int fd;
        do {
            fd = ::open(temporary->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno == EEXIST) {
            continue;
        }
        if (fd >= 0) {
            int r;
            do {
                r = ::flock(fd, LOCK_EX);
            } while (r != 0 && errno == EINTR);
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Renames the finished temporary file onto path. Over a file that is there, the two are exchanged in
// one step and the old file, now under the temporary name, is removed: ext4 answers a rename onto an
// existing file by writing the new file out to the disk at once (so that a crash cannot leave it
// empty), which made a rebuild of changed pages four times slower; an exchange does not. A kill
// between the exchange and the removal leaves the old page under a temporary name, which the next
// build removes. Where the system cannot exchange, a plain rename.
bool putInPlace(const QByteArray& temporary, const QByteArray& native, bool existed)
{
#ifdef RENAME_EXCHANGE
    if (existed) {
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, native.constData(), RENAME_EXCHANGE) == 0) {
            (void)::unlink(temporary.constData());
            return true;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != ENOENT) {
            return false;
        }
    }
#else
    (void)existed;
#endif
    return ::rename(temporary.constData(), native.constData()) == 0;
}

#ifdef O_TMPFILE
// A page that was not there goes in as a file without a name, written whole and then linked under its
// name: a kill leaves nothing (the unnamed file goes with the process), and it costs no temporary name
// to create and rename away. Done, or Unsupported where the file system has no unnamed files, /proc is
// not mounted, or a file of that name has appeared meanwhile (the caller then takes the temporary
// name's way, which replaces it).
FastFileIo::Result writeUnnamedThenLink(const QByteArray& native, const QByteArray& bytes, QString* cause)
{
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
    int fd;
    do {
        fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return FastFileIo::Result::Unsupported;
    }
    if (!writeFully(fd, bytes.constData(), bytes.size())) {
        *cause = qt_error_string(errno);
        closeKeepingErrno(fd);
        return FastFileIo::Result::Failed;
    }
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    const bool linked = ::linkat(AT_FDCWD, self, AT_FDCWD, native.constData(), AT_SYMLINK_FOLLOW) == 0;
    const int linkError = errno;
    if (::close(fd) != 0 && linked) {
        *cause = qt_error_string(errno); // the bytes did not all reach the disk: the page must not stay
        (void)::unlink(native.constData());
        return FastFileIo::Result::Failed;
    }
    if (!linked) {
        errno = linkError;
        return FastFileIo::Result::Unsupported;
    }
    return FastFileIo::Result::Done;
}
#endif

} // namespace

namespace FastFileIo {

Result readAll(const QString& path, QByteArray* bytes, QString* cause, qint64 maxBytes)
{
    if (needsQt(path)) {
        return Result::Unsupported;
    }
    // Opened without waiting: a FIFO or a device under an article's name would otherwise hold the run
    // (and a scheduled run the schedule's lock) until someone writes into it.
    const int fd = openPath(path, O_RDONLY | O_NONBLOCK);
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
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        *cause =
            S_ISDIR(info.st_mode) ? QStringLiteral("is a folder, not a file") : QStringLiteral("is not a regular file");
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
    const QByteArray native = QFile::encodeName(path);
    // A file that is there keeps its permissions; a link is left to SafeSave, which writes into the
    // file it leads to; anything else that is no regular file is refused rather than replaced.
    mode_t mode = 0666;
    bool keepMode = false;
    if (replace == Replace::Existing) {
        struct stat info;
        if (::lstat(native.constData(), &info) == 0) {
            // A link that leads nowhere is replaced by the file, never followed to make its target
            // (which could be anywhere); one that leads to a file is written through, by SafeSave.
            struct stat target;
            if (S_ISLNK(info.st_mode) && ::stat(native.constData(), &target) == 0) {
                return Result::Unsupported;
            }
            if (S_ISDIR(info.st_mode)) {
                *cause = qt_error_string(EISDIR);
                return Result::Failed;
            }
            if (S_ISREG(info.st_mode)) {
                mode = info.st_mode & 07777;
                keepMode = true;
            } else if (!S_ISLNK(info.st_mode)) {
                *cause = QStringLiteral("is not a regular file");
                return Result::Failed;
            }
        }
    }
#ifdef O_TMPFILE
    if (replace == Replace::New) {
        if (const Result unnamed = writeUnnamedThenLink(native, bytes, cause); unnamed != Result::Unsupported) {
            return unnamed;
        }
    }
#endif
    QByteArray temporary;
    const int fd = createTemporary(native, keepMode ? (mode & 0600) : mode, &temporary);
    if (fd < 0) {
        *cause = qt_error_string(errno);
        return Result::Failed;
    }
    // A file system that keeps no permissions (FAT through FUSE) answers a chmod with one of these;
    // the page is written all the same, as on any such file system.
    bool written = writeFully(fd, bytes.constData(), bytes.size()) &&
                   (!keepMode || ::fchmod(fd, mode) == 0 || errno == ENOSYS || errno == EPERM || errno == EOPNOTSUPP);
    // Closed before the rename: a network file system reports a failed write-back only there, and
    // the name must never get a page that did not reach the disk whole.
    if (!written) {
        closeKeepingErrno(fd);
    } else {
        written = ::close(fd) == 0;
    }
    if (!written || !putInPlace(temporary, native, keepMode)) {
        *cause = qt_error_string(errno);
        const int saved = errno;
        (void)::unlink(temporary.constData());
        errno = saved;
        return Result::Failed;
    }
    return Result::Done;
}

} // namespace FastFileIo
