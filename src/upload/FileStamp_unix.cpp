#include "FileStamp.h"

#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

namespace {

qint64 msecsOf(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

} // namespace

// The times come straight from stat(): QFileInfo hands them out as local QDateTimes, and turning
// those back into milliseconds consults the time-zone file several times per call, which for a
// thousand pages cost more than the rest of deciding what to send.
LocalFileState LookAtLocalFile(const QString& path, qint64 settleMs)
{
    struct stat status = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return {};
    }
    LocalFileState state;
    state.isFile = true;
    state.size = qint64(status.st_size);
#ifdef __APPLE__
    const qint64 modified = msecsOf(status.st_mtimespec);
    const qint64 changed = msecsOf(status.st_ctimespec); // set by every write, chmod, utime
#else
    const qint64 modified = msecsOf(status.st_mtim);
    const qint64 changed = msecsOf(status.st_ctim); // set by every write, chmod, utime
#endif
    if (QDateTime::currentMSecsSinceEpoch() - qMax(modified, changed) >= settleMs) {
        state.stamp = QByteArray::number(modified) + ':' + QByteArray::number(changed);
    }
    return state;
}
