#pragma once

#include "DirectoryTemplate.h"
#include "Project.h"
#include "RunHost.h"
#include "RunState.h"

#include <QString>

// What the directory phase of one run worked with, for the steps that follow it.
struct DirectoryBuild
{
    QString dirName;         // the name of this run's pages
    int firstPageNumber = 0; // the number of the first page this run built
    DirectoryTemplate pageTemplate;
};

// Lays the articles carried from the previous build and those recorded in this run onto numbered
// directory pages of project.settings.NrArticles entries each, starting at state.PageNumber, and
// writes them (nothing is written when state.ScheduleOnly is set). Fills state.DirectoryPagePaths and
// state.LastDirectoryPageName, replaces project.FirstHeadlines, sets project.LatestPageName and
// advances project.continuation: the entries of a last, partly filled page stay in the lists; when the
// last page is exactly full, the lists are emptied and LHeadline/LIndex name the page after it, so the
// next build starts on a new page. The earlier pages of a continued directory go in front of
// state.DirectoryPagePaths (IncludeEarlierDirectoryPages). Each page is written with its links to
// the others (see PageLinks.h); they are counted in state.LinkedDirectoryPages. False with a message
// naming the file when the template cannot be read or a page cannot be written; pages written so far
// stay.
[[nodiscard]] bool BuildDirectoryPages(Project& project, RunState& state, RunHost& host, QString* error,
                                       DirectoryBuild* build = nullptr);
