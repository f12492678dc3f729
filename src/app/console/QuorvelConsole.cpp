// quorvel.com: the console form of quorvel.exe. quorvel.exe is a window program, and a console does
// not wait for a window program nor show its exit code; typed as "quorvel" in a console, Windows picks
// quorvel.com before quorvel.exe (.COM comes first in PATHEXT). It starts quorvel.exe from its own
// folder with the same arguments and the same standard input, output and error, waits for it and ends
// with its exit code. Ctrl+C reaches quorvel.exe, which attaches to this console (ParentConsole_win.cpp),
// and ends it; a job object ends it too if this program is ended.
// Plain Windows calls, no Qt: it runs before any library of the program is loaded.
#include <string>
#include <windows.h>

namespace {

void say(const wchar_t* text)
{
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (!WriteConsoleW(errors, text, DWORD(wcslen(text)), &written, nullptr)) {
        // Not a console (a redirection): the text in the ANSI code page.
        char bytes[1024];
        const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
        if (size > 1) {
            WriteFile(errors, bytes, DWORD(size - 1), &written, nullptr);
        }
    }
}

// The arguments as this program got them: its command line after the program's own name, which
// Windows' rules end at the closing quote or at the first blank.
std::wstring argumentsPart(const wchar_t* commandLine)
{
    const wchar_t* p = commandLine;
    if (*p == L'"') {
        ++p;
        while (*p != L'\0' && *p != L'"') {
            ++p;
        }
        if (*p == L'"') {
            ++p;
        }
    } else {
        while (*p != L'\0' && *p != L' ' && *p != L'\t') {
            ++p;
        }
    }
    return p;
}

// Ctrl+C and Ctrl+Break are for quorvel.exe, which gets them too; this program waits for it to end.
BOOL WINAPI keepWaiting(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

void makeInheritable(HANDLE handle)
{
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
}

} // namespace

int wmain()
{
    std::wstring program(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, program.data(), DWORD(program.size()));
    if (length == 0 || length >= program.size()) {
        say(L"quorvel: cannot find the program's own file\r\n");
        return 1;
    }
    program.resize(length);
    const size_t dot = program.find_last_of(L'.');
    const size_t separator = program.find_last_of(L"\\/");
    if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator)) {
        program += L".exe";
    } else {
        program.replace(dot, std::wstring::npos, L".exe");
    }

    std::wstring commandLine = L"\"" + program + L"\"" + argumentsPart(GetCommandLineW());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    makeInheritable(startup.hStdInput);
    makeInheritable(startup.hStdOutput);
    makeInheritable(startup.hStdError);

    // quorvel.exe ends when this program is ended (the job's last handle closes with this process).
    // What quorvel.exe starts in turn stays out of the job (a browser it opened outlives both).
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags =
            JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    SetConsoleCtrlHandler(keepWaiting, TRUE);

    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &started)) {
        const std::wstring message =
            L"quorvel: cannot start " + program + L" (system error " + std::to_wstring(GetLastError()) + L")\r\n";
        say(message.c_str());
        return 1;
    }
    if (job != nullptr) {
        AssignProcessToJobObject(job, started.hProcess);
    }
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(started.hProcess, &exitCode);
    CloseHandle(started.hProcess);
    return int(exitCode);
}
