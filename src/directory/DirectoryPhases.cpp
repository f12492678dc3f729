#include "DirectoryPhases.h"

#include "DirectoryContinuation.h"
#include "DirectoryPages.h"
#include "LinkedPage.h"
#include "PageLinks.h"
#include "SiteFiles.h"

RunPhases directoryPhases()
{
    RunPhases phases;
    phases.buildDirectoryPages = [](Project& project, RunState& state, RunHost& host, QString* error) {
        DirectoryBuild build;
        const bool built = BuildDirectoryPages(project, state, host, error, &build);
        if (built) {
            IncludeEarlierDirectoryPages(project, state, build);
        }
        return built;
    };
    phases.writePageLinks = WritePageLinks;
    phases.linkPageToDirectory = [](Project& project, RunState& state, QString* error) {
        return LinkPageToDirectory(project, state, error);
    };
    phases.writeSiteFiles = WriteSiteFiles;
    return phases;
}
