#pragma once

#include "Project.h"
#include "RunHost.h"
#include "RunState.h"

#include <QString>
#include <QStringList>

#include <functional>

// The parts of a generation run that come after the article pages and live in higher layers (the
// directory pages and links, the linked page, the upload). The run calls each one that is set and
// passes over one that is not. A phase that returns false ends the run with its error message.
struct RunPhases
{
    // Lays the recorded articles onto numbered directory pages and writes them; fills
    // state.DirectoryPagePaths and state.LastDirectoryPageName and advances the continuation state.
    std::function<bool(Project& project, RunState& state, RunHost& host, QString* error)> buildDirectoryPages;

    // Writes the numbered links into one directory page (position from 0 within paths).
    std::function<bool(const QString& pagePath, int position, const QStringList& paths, QString* error)> writePageLinks;

    // Writes the copy of the page named in LinkToAD with the list of directory pages.
    std::function<bool(Project& project, RunState& state, QString* error)> linkPageToDirectory;

    // Writes the files that describe the finished site for search engines and feed readers (sitemap,
    // feed) and lists them in state.SiteFilePaths.
    std::function<bool(Project& project, RunState& state, RunHost& host, QString* error)> writeSiteFiles;

    // Uploads what the run produced, or registers the project for scheduled uploads, reporting its own
    // failures through the host. False when an upload did not complete (it failed or was stopped): the
    // run then ends as RunOutcome::UploadIncomplete, so that the project stays as before the build and
    // the next build makes the same pages again. A registration that failed still completes the run
    // (it leaves the continuation as it was anyway).
    std::function<bool(Project& project, RunState& state, RunHost& host)> uploadOrSchedule;
};
