#pragma once

#include "Project.h"

#include <QString>
#include <QStringList>

// The article files that `quorvel add` and `quorvel new --articles` put into a project.

// The files the arguments name, in order: a file as given; a folder's articles (.txt and the documents
// a build converts, any letter case), in the order of the window's file list (by name, case-blind, as
// the locale collates); a pattern ("*", "?", "[") in the last part of a path that the shell left unexpanded, its
// matching files in that order. Paths come back absolute, as the window lists them. False with a message naming the
// argument when one names nothing, a folder holds no article, or a path holds a line break.
[[nodiscard]] bool collectArticleFiles(const QStringList& arguments, QStringList* files, QString* error);

// Whether two article paths name the same file: a..z case-blind where the file system is (Windows,
// macOS), exactly elsewhere.
bool sameArticlePath(const QString& a, const QString& b);

// Appends the files not listed yet (nor earlier in files) to the project's article list.
struct AddedArticles
{
    QStringList added;
    QStringList alreadyListed;
};
AddedArticles addArticleFiles(Project& project, const QStringList& files);
