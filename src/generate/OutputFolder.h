#pragma once

#include <QString>

// The folder a run writes into, made from the TargetDirectory setting. A text with a folder part is
// used as typed; a bare name stands for a folder beside the program (programFolder). When the folder
// cannot be made, the program's folder is used instead. Both ways the pages land somewhere the user
// did not name, so each comes with a warning that says where they went: projects stored by earlier
// versions rely on them, and a build must not fail where it once worked.
struct OutputFolder
{
    QString path;    // where the pages go
    QString warning; // empty when path is the folder as set; else why the pages go to path instead
};

// make: create the folder (and those on the way) when missing, as a build does. Without it nothing is
// made and a path is never replaced by the program's folder: an upload without a build sends a
// folder's every file, and the data folder holds Schedule.ini and the records, which are no pages.
OutputFolder resolveOutputFolder(const QString& targetDirectory, const QString& programFolder, bool make = true);
// The folder resolveOutputFolder() would use when it can be made, made or not.
QString wantedOutputFolder(const QString& targetDirectory, const QString& programFolder);

// True for the names of the files that describe the site, which a build writes into the output folder
// beside the pages when it has a site address (src/directory: Sitemap, AtomFeed): "sitemap.xml",
// "sitemap-N.xml", "feed.xml" and "robots.txt".
bool isSiteFileName(const QString& fileName);
