#pragma once

#include "PreviewFolder.h"

#include <QString>
#include <QStringList>

// One build of a project's preview: the project file read again, the output folder copied into the
// preview folder, then the build of `quorvel build` (or, with drip turns, of a scheduled turn after
// that many turns) into the preview folder. The project file, its output folder, the server and
// "Schedule.ini" are never changed: the project is not saved, nothing is uploaded or registered.
struct PreviewBuildOptions
{
    QString projectPath;
    int dripTurns = -1; // -1: the site `quorvel build` would make; else after that many scheduled turns
};

struct PreviewBuildResult
{
    bool completed = false;
    QString error;         // when not completed: what went wrong (the run's own messages went to its host)
    QStringList watched;   // the files the site is made from: project file, templates, linked page, articles
    QString frontPage;     // the file name to serve for "/" when the folder has no index.html
    QString outputFolder;  // the project's real output folder (read only)
    QString pageExtension; // the project's FileExtension: its pages are HTML whatever it says
    int pages = 0;         // article pages of the build
};

// Messages of the run go to standard error, one line each; nothing waits for an answer.
PreviewBuildResult buildPreview(const PreviewBuildOptions& options, PreviewFolder& folder);
