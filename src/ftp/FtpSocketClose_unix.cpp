/*
 * Ends a connection through a duplicate descriptor: it shuts down sending first, then drains input
 * until the peer closes, an error comes or the time runs out.
 */
#include "FtpSocketClose.h"
#include "FtpWaits.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

qintptr KeepSocketOpen(qintptr descriptor)
{
    return descriptor < 0 ? -1 : qintptr(::dup(int(descriptor)));
}

void FinishClosing(qintptr kept, int timeoutMs)
{
    if (kept < 0) {
        return;
    }
    const int fd = int(kept);
    ::shutdown(fd, SHUT_WR);
    const QDeadlineTimer deadline = DeadlineAfter(timeoutMs);
    char discarded[4096];
    for (;;) {
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, RemainingWaitMs(deadline));
        // A signal only interrupted the wait; the next round polls for what is left of the same
        // deadline.
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        const ssize_t n = ::read(fd, discarded, sizeof discarded);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
    }
    ::close(fd);
}
