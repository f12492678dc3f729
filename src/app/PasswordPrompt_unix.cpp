#include "PasswordPrompt.h"

#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal as it was before the echo went off, put back if the program is interrupted while the
// password is typed (Ctrl+C would otherwise leave the shell without echo).
termios savedTerminal{};
volatile std::sig_atomic_t echoIsOff = 0;

extern "C" void restoreEchoAndStop(int signalNumber)
{
    if (echoIsOff) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    }
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

} // namespace

bool setTerminalEcho(bool on)
{
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) != 0) {
        return false;
    }
    if (on) {
        settings.c_lflag |= ECHO;
        const bool restored = tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings) == 0;
        echoIsOff = 0;
        return restored;
    }
    savedTerminal = settings;
    echoIsOff = 1;
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        std::signal(s, restoreEchoAndStop);
    }
    settings.c_lflag &= ~tcflag_t(ECHO);
    return tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings) == 0;
}
