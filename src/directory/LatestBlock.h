#pragma once

#include "Project.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The LATEST block of the user's site pages, between "<!-- %LATEST% -->" and "<!-- %ENDLATEST% -->":
// a link to the newest article with its headline, its first paragraph and a "More..." link.

// The block content for the newest article of the last build. The links go to project.LatestPageName;
// when that is empty (the build listed no article on a directory page), to the file name of the last
// entry of articlePagePaths, the article pages the build recorded.
QByteArray LatestBlockContent(const Project& project, const QStringList& articlePagePaths = {});

// Refills the LATEST block of the page at pagePath in place (ReplaceMarkedBlock with the same file as
// source and target). False with a message naming the file when it cannot be read or written.
[[nodiscard]] bool UpdateLatest(const Project& project, const QString& pagePath, const QStringList& articlePagePaths,
                                QString* error);
