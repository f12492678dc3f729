#include "TerminalStream.h"

#include <unistd.h>

bool StreamIsTerminal(FILE* stream)
{
    return ::isatty(::fileno(stream)) != 0;
}
