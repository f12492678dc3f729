#pragma once

#include <QDeadlineTimer>
#include <QtGlobal>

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
