#include "FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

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

} // namespace

QByteArray fileIdentity(const QString& path, FileLinks links, qint64 nowMs, qint64 settleMs, bool* plainFile)
{
    struct stat status = {};
    const QByteArray name = QFile::encodeName(path);
    int result = path.isEmpty() ? -1 : ::lstat(name.constData(), &status);
    if (plainFile) {
        *plainFile = result == 0 && S_ISREG(status.st_mode);
    }
    if (result == 0 && S_ISLNK(status.st_mode) && links == FileLinks::Follow) {
        result = ::stat(name.constData(), &status);
    }
    if (result != 0 || !S_ISREG(status.st_mode)) {
        return {};
    }
    if (links == FileLinks::Refuse && status.st_nlink != 1) {
        return {};
    }
    const qint64 lastChange = qMax(millisecondsOf(modifiedOf(status)), millisecondsOf(changedOf(status)));
    if (nowMs - lastChange < settleMs) {
        return {};
    }
    // Binary and of fixed size: it is made for every article and page of a build.
    const qint64 fields[] = {qint64(status.st_dev),
                             qint64(status.st_ino),
                             qint64(status.st_size),
                             qint64(modifiedOf(status).tv_sec),
                             qint64(modifiedOf(status).tv_nsec),
                             qint64(changedOf(status).tv_sec),
                             qint64(changedOf(status).tv_nsec)};
    return QByteArray(reinterpret_cast<const char*>(fields), sizeof fields);
}
