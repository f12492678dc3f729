#pragma once

// Files a test sets up and reads back. A test cannot go on without its input, so a file that cannot
// be written ends the test program with the path and the reason.

#include <QByteArray>
#include <QSet>
#include <QString>

// Writes bytes as the whole file, making the folders on the way.
void writeFile(const QString& path, const QByteArray& bytes);
// The same, for a script the test runs (or has the program run).
void writeExecutable(const QString& path, const QByteArray& script);
// The file's bytes; empty when it is missing or unreadable.
QByteArray readFile(const QString& path);
// The names of the files in a folder (no sub-folders).
QSet<QString> fileNames(const QString& folder);
// Text as UTF-16 little-endian with the byte-order mark, the form Windows programs write.
QByteArray utf16le(const QString& text);

// A copy of the demo project (examples/demo: templates, articles, linked page) in folder, with its
// project file building into site; returns the project file's path.
QString copyDemoProject(const QString& folder, const QString& site);
