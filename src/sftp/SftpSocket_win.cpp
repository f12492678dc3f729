/*
 * Shuts down both directions through Winsock without closing the handle.
 */
#include "SftpWatchdog.h"

#include <winsock2.h>

void ShutDownSocket(std::intptr_t socket)
{
    (void)::shutdown(SOCKET(socket), SD_BOTH);
}
