/*
 * Tells terminals by _isatty, and writes UTF-16 directly to handles that GetConsoleMode accepts.
 */
#include "TerminalStream.h"

#include <io.h>
#include <windows.h>

bool StreamIsTerminal(FILE* stream)
{
    return ::_isatty(::_fileno(stream)) != 0;
}

bool WriteToConsole(FILE* stream, const QString& text)
{
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
        return false;
    }
    // Bytes still buffered in the stream must appear before text that bypasses it.
    std::fflush(stream);
    // The console takes "\n" as a line break itself.
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    qsizetype done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        // 40000 units go out as 16384, 16384 and 7232.
        const DWORD part = DWORD(qMin<qsizetype>(text.size() - done, 16384));
        if (!WriteConsoleW(handle, wide + done, part, &written, nullptr) || written == 0) {
            // After a partial write, true keeps print from repeating the text.
            return done > 0;
        }
        done += written;
    }
    return true;
}
