/*
 * Tells terminals by isatty; leaves all text to print's byte path.
 */
#include "TerminalStream.h"

#include <unistd.h>

bool WriteToConsole(FILE*, const QString&)
{
    return false;
}

bool StreamIsTerminal(FILE* stream)
{
    return ::isatty(::fileno(stream)) != 0;
}
