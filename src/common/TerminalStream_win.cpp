#include "TerminalStream.h"

#include <io.h>

bool StreamIsTerminal(FILE* stream)
{
    return ::_isatty(::_fileno(stream)) != 0;
}
