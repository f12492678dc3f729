#include "FtpSocketClose.h"

// Windows has no plain duplicate of a socket handle within one process (WSADuplicateSocket is meant
// for another process); encrypted data connections end as Qt ends them.

qintptr KeepSocketOpen(qintptr descriptor)
{
    Q_UNUSED(descriptor);
    return -1;
}

void FinishClosing(qintptr kept, int timeoutMs)
{
    Q_UNUSED(kept);
    Q_UNUSED(timeoutMs);
}
