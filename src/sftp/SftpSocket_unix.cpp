/*
 * Shuts down both directions of a socket without closing its descriptor.
 */
#include "SftpWatchdog.h"

#include <sys/socket.h>

void ShutDownSocket(std::intptr_t socket)
{
    (void)::shutdown(int(socket), SHUT_RDWR);
}
