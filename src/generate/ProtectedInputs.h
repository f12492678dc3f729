#pragma once

#include "Disk.h"
#include "Project.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <utility>

// The files a build reads and must never write a page over: the articles of the list, the article and
// directory templates and the project file. With the output folder set to the article folder and the
// page extension ".txt", a build would otherwise replace the articles with their pages.
class ProtectedInputs
{
public:
    // Finds the inputs that lie directly in the output folder (folders compared after resolving links).
    // Costs one canonical path per folder of inputs, never a look per article.
    ProtectedInputs(const Project& project, const QString& outputFolder);

    // Before the run writes: a message naming the first input that a page of this run would be written
    // over, from the names the run gives its pages (article pages by their article's name and the
    // counter, directory pages, the copy of the linked page, the sitemap and the feed); empty when none.
    QString collisionBeforeWriting(const Project& project) const;

    // At a page's write: a message when the page at pagePath (named pageName) is an input, by its name
    // in the output folder or as a symbolic link that leads to one; empty otherwise. pageLook: the
    // caller's look at the page that does not follow links (Missing for a page known to be absent).
    QString collisionAt(const QString& pageName, const QString& pagePath, const FileLook& pageLook);

private:
    static QString message(const QString& pageName, const QString& input);

    QStringList m_inputs;                           // every input's path, as given
    QHash<QByteArray, QString> m_inOutput;          // inputs directly in the output folder: by name key, the path
    QSet<std::pair<quint64, quint64>> m_identities; // device and inode of every input, once a link asks
    bool m_identitiesKnown = false;
};
