#include "FastFileIo.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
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

} // namespace

namespace FastFileIo {

Result readAll(const QString& path, QByteArray* bytes, QString* cause)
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
    // The new bytes go over the old ones and what is left of a longer file is cut off: ext4 forces a
    // write-out to disk when a file is truncated to nothing and written again, not when it is cut to
    // a new length, and a cut is needed only where the file shrinks.
    struct stat info;
    const bool written = writeFully(fd, bytes.constData(), bytes.size()) &&
                         (!inPlace || (::fstat(fd, &info) == 0 && (!S_ISREG(info.st_mode) || info.st_size <= bytes.size() ||
                                                                  ::ftruncate(fd, off_t(bytes.size())) == 0)));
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
