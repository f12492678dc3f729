#pragma once

#include "Project.h"
#include "RunState.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

// The copy of the page named in LinkToAD that lists the directory pages between
// "<!-- %LISTOFDIRECTORIES% -->" and "<!-- %ENDLISTOFDIRECTORIES% -->".

// One "<p><a href="NAME">TEXT</a></p>" item per directory page, separated by single spaces. The text
// is the title made from the page's file name when useFileNameTitles is set, else the page's entry of
// firstHeadlines (empty when it has none).
QByteArray DirectoryListContent(const QStringList& directoryPagePaths, const QByteArrayList& firstHeadlines,
                                bool useFileNameTitles);

// ReplaceMarkedBlock with the list-of-directories markers.
[[nodiscard]] bool UpdateListOfDirectories(const QString& sourcePath, const QString& targetPath,
                                           const QByteArray& content, QString* error);

// Writes the page named in project.settings.LinkToAD, with the list of state.DirectoryPagePaths, into
// the output folder under its own file name. The caller has checked chkLinkToAD and that the file
// exists. False with a message naming the file when it cannot be read or written.
[[nodiscard]] bool LinkPageToDirectory(const Project& project, const RunState& state, QString* error);
