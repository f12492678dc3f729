#include "DirectoryPhases.h"

#include "DirectoryContinuation.h"
#include "DirectoryPages.h"
#include "LinkedPage.h"
#include "PageLinks.h"
#include "SiteFiles.h"

#include <memory>
#include <optional>

RunPhases directoryPhases()
{
    RunPhases phases;
    phases.buildDirectoryPages = [](Project& project, RunState& state, RunHost& host, QString* error) {
        return BuildDirectoryPages(project, state, host, error);
    };
    // The links step renews the pages of a directory one by one with the same list of paths: the
    // blocks are made once for that list.
    phases.writePageLinks = [blocks = std::make_shared<std::optional<PageLinksBlocks>>()](
                                const QString& pagePath, int position, const QStringList& paths, QString* error) {
        if (!blocks->has_value() || (*blocks)->paths() != paths) {
            blocks->emplace(paths);
        }
        return WritePageLinks(pagePath, (*blocks)->block(position), error);
    };
    phases.linkPageToDirectory = [](Project& project, RunState& state, QString* error) {
        return LinkPageToDirectory(project, state, error);
    };
    phases.writeSiteFiles = WriteSiteFiles;
    return phases;
}
