#include "CoreDumps.h"

#include <werapi.h>
#include <windows.h>

void KeepProcessOutOfCoreDumps()
{
    // No crash dialog, whose report would carry a dump of the process.
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // And no report by Windows Error Reporting, whose dumps (LocalDumps) keep the process's memory.
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        (void)WerAddExcludedApplication(path, FALSE);
    }
}
