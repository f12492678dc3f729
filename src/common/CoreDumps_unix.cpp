#include "CoreDumps.h"

#include <sys/resource.h>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_LEAK_CHECKED 1
#endif

void KeepProcessOutOfCoreDumps()
{
    const rlimit none{0, 0};
    (void)setrlimit(RLIMIT_CORE, &none);
#if defined(__linux__) && !defined(QUORVEL_LEAK_CHECKED)
    // Also keeps other processes of the same user from reading this one's memory (ptrace, /proc/PID/mem).
    // The leak checker of a sanitized build stops the process through ptrace at exit: it would fail.
    (void)prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}
