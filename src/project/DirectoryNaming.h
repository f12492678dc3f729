#pragma once

#include <QString>

// File name of a directory page: the name with spaces turned into "-" and A..Z lower-cased, then "-",
// the page number and the extension ("Dog Training Tips", 3, ".html" -> "dog-training-tips-3.html").
// Folder separators in the name ("/" and "\") become "-" as well, so that no name reaches outside the
// output folder.
QString DirectoryPageFileName(const QString& name, int number, const QString& extension);

// True when fileName is DirectoryPageFileName(name, N, extension) for some page number N (compared as
// the file system compares names).
bool isDirectoryPageFileName(const QString& fileName, const QString& name, const QString& extension);

// The name a fresh directory gets: the title-cased setting, or "Articles" when it is empty.
QString DirectoryNameFromSetting(const QString& articleDirectoryName);
