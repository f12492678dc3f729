/*
 * Extends directoryPhases() with an upload step that creates a fresh FtpClient for each call.
 */
#include "UploadPhases.h"

#include "DirectoryPhases.h"
#include "UploadAfterBuild.h"

RunPhases fullPhases()
{
    RunPhases phases = directoryPhases();
    phases.uploadOrSchedule = [](Project& project, RunState& state, RunHost& host) {
        FtpClient client;
        UploadOrSchedule(project, state, host, client);
    };
    return phases;
}
