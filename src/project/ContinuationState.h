#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QMap>
#include <QString>

// What a project keeps so that the next build continues the last directory page of the previous one.
// The three lists are parallel: entry i of each belongs to the same article. Entries are 8-bit text in
// the code page, as they go into the pages.
struct ContinuationState
{
    bool AddToLast = false;
    int LIndex = 0;
    QString LHeadline;
    QByteArrayList HeadlineList;
    QByteArrayList FileNameList;
    QByteArrayList DescriptionList;
    // The first headline of every full directory page of the continued directory, by page number: the
    // list of directory pages names the earlier pages with them, so they are kept rather than read
    // back out of the pages. Older project files lack them; those pages are then read.
    QMap<int, QByteArray> PageFirstHeadlines;
};
