/*
 * Reads the console mode and writes it back with just the echo bit changed; redirected input fails
 * at GetConsoleMode.
 */
#include "PasswordPrompt.h"

#include <windows.h>

bool setTerminalEcho(bool on)
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) {
        return false;
    }
    mode = on ? (mode | ENABLE_ECHO_INPUT) : (mode & ~DWORD(ENABLE_ECHO_INPUT));
    return SetConsoleMode(input, mode) != 0;
}
