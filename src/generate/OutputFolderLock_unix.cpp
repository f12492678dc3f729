/*
 * Takes a flock on the output folder without waiting and keeps the descriptor open in m_held until
 * the destructor closes it.
 */
#include "OutputFolderLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct HeldFolder
{
    int fd;
};

} // namespace

OutputFolderLock::~OutputFolderLock()
{
    if (auto* held = static_cast<HeldFolder*>(m_held)) {
        ::close(held->fd); // drops the lock
        delete held;
    }
}

bool OutputFolderLock::tryLock(const QString& folder, QString* error)
{
    // Without O_CLOEXEC a program started during the build would inherit the descriptor and could
    // keep the lock after the build.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return true;
    }
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        // Read before close, which may change errno. Other errors than EWOULDBLOCK let the build
        // go on without a lock.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        if (held) {
            *error = QStringLiteral("Another build is writing into the output folder %1 (in the window, a command "
                                    "or a scheduled run). Please build again once it has ended.")
                         .arg(QDir::toNativeSeparators(folder));
        }
        return !held;
    }
    m_held = new HeldFolder{fd};
    return true;
}
