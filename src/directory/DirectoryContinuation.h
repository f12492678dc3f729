#pragma once

#include "DirectoryPages.h"
#include "Project.h"
#include "RunState.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QMap>
#include <QString>
#include <QStringList>

// A continuation build writes only the pages from the continued one on. So that the links between
// pages and the linked page cover the whole directory, the earlier pages of the same directory
// (numbers project.settings.StartIndex to build.firstPageNumber - 1, same name) that exist in the
// output folder are put in front of state.DirectoryPagePaths, and their first headlines in front of
// project.FirstHeadlines. Pages that are missing are passed over. The headlines come from
// project.continuation.PageFirstHeadlines, which this call brings up to date for the next build; a
// page it lacks (a project saved before it was kept) is read back out of the page file.
void IncludeEarlierDirectoryPages(Project& project, RunState& state, const DirectoryBuild& build);

// The earlier pages of a continuation build, as found before the build writes its own pages (whose
// links name them too).
struct EarlierDirectoryPages
{
    QStringList paths;
    QByteArrayList headlines;       // the first headline of each page of paths
    QMap<int, QByteArray> byNumber; // the same headlines by page number
};

// Looks for the earlier pages (see IncludeEarlierDirectoryPages) without changing the run.
EarlierDirectoryPages FindEarlierDirectoryPages(const Project& project, const RunState& state,
                                                const DirectoryBuild& build);

// IncludeEarlierDirectoryPages with the pages found before the build wrote its own.
void IncludeEarlierDirectoryPages(Project& project, RunState& state, const DirectoryBuild& build,
                                  const EarlierDirectoryPages& earlier);

// The headline of the first article listed on a directory page's text (lines already joined with
// CR LF). textBeforeList is the filled template's text in front of the list when known: the list then
// starts right after it. Otherwise the first list entry in the page counts. Empty when the page lists
// nothing.
QByteArray FirstHeadlineOfPage(const QByteArray& pageText, const QByteArray* textBeforeList);
