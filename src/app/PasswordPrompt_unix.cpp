#include "PasswordPrompt.h"

#include <termios.h>
#include <unistd.h>

bool setTerminalEcho(bool on)
{
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) != 0) {
        return false;
    }
    if (on) {
        settings.c_lflag |= ECHO;
    } else {
        settings.c_lflag &= ~tcflag_t(ECHO);
    }
    return tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings) == 0;
}
