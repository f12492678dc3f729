#include "FileStamp.h"

#include <QDateTime>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 msecsOf(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

#ifdef __APPLE__
const struct timespec& modifiedTime(const struct stat& status)
{
    return status.st_mtimespec;
}
const struct timespec& changedTime(const struct stat& status)
{
    return status.st_ctimespec; // set by every write, chmod, utime
}
#else
const struct timespec& modifiedTime(const struct stat& status)
{
    return status.st_mtim;
}
const struct timespec& changedTime(const struct stat& status)
{
    return status.st_ctim; // set by every write, chmod, utime
}
#endif

LocalFileState stateOf(const struct stat& status, qint64 settleMs)
{
    if (!S_ISREG(status.st_mode)) {
        return {};
    }
    LocalFileState state;
    state.isFile = true;
    state.size = qint64(status.st_size);
    const qint64 modified = msecsOf(modifiedTime(status));
    const qint64 changed = msecsOf(changedTime(status));
    if (QDateTime::currentMSecsSinceEpoch() - qMax(modified, changed) >= settleMs) {
        state.stamp = LocalFileStamp{true, modified, changed};
    }
    return state;
}

} // namespace

// The times come straight from stat(): QFileInfo hands them out as local QDateTimes, and turning
// those back into milliseconds consults the time-zone file several times per call, which for a
// thousand pages cost more than the rest of deciding what to send.
LocalFileState LookAtLocalFile(const QString& path, qint64 settleMs)
{
    struct stat status = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return {};
    }
    return stateOf(status, settleMs);
}

LocalFileLooker::~LocalFileLooker()
{
    if (m_folder >= 0) {
        ::close(m_folder);
    }
}

LocalFileState LocalFileLooker::lookAt(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash <= 0 || slash + 1 == path.size()) {
        return LookAtLocalFile(path, m_settleMs); // in the root or the current folder, or no name
    }
    const QStringView folder = QStringView(path).first(slash);
    if (m_folder < 0 || folder != m_folderPath) {
        if (m_folder >= 0) {
            ::close(m_folder);
        }
        m_folderPath = folder.toString();
        m_folder = ::open(QFile::encodeName(m_folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (m_folder < 0) {
        return LookAtLocalFile(path, m_settleMs);
    }
    struct stat status = {};
    if (::fstatat(m_folder, QFile::encodeName(path.sliced(slash + 1)).constData(), &status, 0) != 0) {
        return {};
    }
    return stateOf(status, m_settleMs);
}
