#pragma once

#include <QString>

// The starter templates that come with the program (share/quorvel/templates beside its bin folder,
// made from the demo site's), for "quorvel new --starter".
struct StarterFiles
{
    QString folder;            // where they were copied
    QString articleTemplate;   // article.html
    QString directoryTemplate; // directory.html
    QString linkedPage;        // index.html, a home page with the LATEST and directory-list markers
};

// The folder the program's starter templates are in; empty when it has none.
QString starterTemplatesFolder();

// Copies the starter templates into "templates" in projectFolder. A file there that differs is left
// alone and refused unless replace is set. False with a message naming the file and the cause.
[[nodiscard]] bool copyStarterTemplates(const QString& projectFolder, bool replace, StarterFiles* files,
                                        QString* error);
