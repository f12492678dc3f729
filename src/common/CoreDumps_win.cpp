#include "CoreDumps.h"

#include <windows.h>

void KeepProcessOutOfCoreDumps()
{
    // No crash dialog, whose report would carry a dump of the process.
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // And no report by Windows Error Reporting, whose dumps (LocalDumps) keep the process's memory. Looked
    // up at run time, from the system folder only: not every toolchain's werapi.h compiles.
    const HMODULE wer = LoadLibraryExW(L"wer.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!wer) {
        return;
    }
    using ExcludeApplication = HRESULT(WINAPI*)(PCWSTR, BOOL);
    const auto exclude =
        reinterpret_cast<ExcludeApplication>(reinterpret_cast<void*>(GetProcAddress(wer, "WerAddExcludedApplication")));
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (exclude && length > 0 && length < MAX_PATH) {
        (void)exclude(path, FALSE);
    }
}
