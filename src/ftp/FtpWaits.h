#pragma once

#include <QAbstractSocket>
#include <QDeadlineTimer>
#include <QtGlobal>

#include <atomic>

// The client's time-outs are in milliseconds, and 0 or less means no limit; Qt's waits take -1 for
// that.

inline int QtWaitMs(int timeoutMs)
{
    return timeoutMs > 0 ? timeoutMs : -1;
}

inline QDeadlineTimer DeadlineAfter(int timeoutMs)
{
    return timeoutMs > 0 ? QDeadlineTimer(timeoutMs) : QDeadlineTimer(QDeadlineTimer::Forever);
}

// What is left of a deadline, as a Qt wait takes it.
inline int RemainingWaitMs(const QDeadlineTimer& deadline)
{
    if (deadline.isForever()) {
        return -1;
    }
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

// How often a wait that may be given up looks at its flag.
constexpr int GiveUpSliceMs = 50;

// One of Qt's blocking socket waits (wait(ms) being, say, waitForReadyRead) until deadline, ended
// early once *giveUp is set by another thread: the wait then goes in slices that look at the flag in
// between. A socket may not be touched from another thread, so this is how a thread that waits on a
// silent server is stopped. Without a flag it is the one plain wait. Returns the wait's result; false
// once given up or when the time is up.
template <typename Wait>
bool WaitUnlessGivenUp(QAbstractSocket& socket, const QDeadlineTimer& deadline, const std::atomic<bool>* giveUp,
                       Wait wait)
{
    if (!giveUp) {
        return wait(RemainingWaitMs(deadline));
    }
    for (;;) {
        // Once given up, one last look that does not block: what can be sent goes, what came is read.
        const bool givenUp = giveUp->load();
        const int remaining = RemainingWaitMs(deadline);
        const int slice = givenUp ? 0 : remaining < 0 ? GiveUpSliceMs : qMin(remaining, GiveUpSliceMs);
        if (wait(slice)) {
            return true;
        }
        // Only a slice that ran out goes on: a closed connection or another fault ends the wait.
        const QAbstractSocket::SocketError error = socket.error();
        const bool sliceRanOut =
            error == QAbstractSocket::SocketTimeoutError || error == QAbstractSocket::UnknownSocketError;
        if (givenUp || !sliceRanOut || socket.state() != QAbstractSocket::ConnectedState || deadline.hasExpired()) {
            return false;
        }
    }
}
