#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>

// State of one generation run; it lives only while the run lasts.
struct RunState
{
    bool ProcessAndUpload = false; // started as "Process And Upload All Files Now!"
    bool ScheduleOnly = false;     // Process and upload with scheduled uploads on: pages made, not written

    QString OutputFolder;
    QStringList ArticlePagePaths;       // every article page this run added to the site, full paths
    QByteArrayList ArticleHeadlines;    // the headline of each of those pages, in the code page
    QByteArrayList ArticleDescriptions; // the description of each of those pages, in the code page
    QStringList DirectoryPagePaths;     // every directory page of this run, full paths
    qsizetype LinkedDirectoryPages = 0; // the last pages of DirectoryPagePaths, written with their links
    int ArticlePagesAdded = 0;          // the article pages above: the directory entries this run brings
    int PagesFromRecord = 0;            // article pages known to be made already, without reading their articles
    int ArticlePagesWritten = 0;        // article pages this run wrote (the others were already made or kept)

    // Where the directory phase starts: the carried directory name, the first page number and the
    // number of articles carried over from the previous build.
    QString PendingName;
    int PageNumber = 0;
    int Pending = 0;

    QString LastDirectoryPageName; // file name of the last directory page of this run, or empty

    // The files that describe the site (sitemaps, feed, robots.txt) written by this run, full paths;
    // uploaded after the pages.
    QStringList SiteFilePaths;
    // File names of such files this run deleted from the output folder (numbered sitemaps of a site that
    // shrank); deleted from the server too.
    QStringList WithdrawnSiteFiles;
};
