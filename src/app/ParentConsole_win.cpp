#include "ParentConsole.h"

#include <cstdio>
#include <windows.h>

namespace {

bool isGiven(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// A stream the starting process gave keeps its handle (the C runtime already reads and writes it);
// one it did not give is opened on the console now.
void bindStream(DWORD which, HANDLE given, FILE* stream, const char* device, const char* mode)
{
    if (isGiven(given)) {
        SetStdHandle(which, given);
    } else if (std::freopen(device, mode, stream)) {
        std::setvbuf(stream, nullptr, stream == stderr ? _IONBF : _IOLBF, 4096);
    }
}

} // namespace

void useParentConsole()
{
    if (GetConsoleWindow() != nullptr) {
        return;
    }
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    // Started from the desktop there is no console to attach to: the program then has none, as a
    // window program should.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    bindStream(STD_INPUT_HANDLE, input, stdin, "CONIN$", "r");
    bindStream(STD_OUTPUT_HANDLE, output, stdout, "CONOUT$", "w");
    bindStream(STD_ERROR_HANDLE, errors, stderr, "CONOUT$", "w");
}
