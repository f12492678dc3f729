#pragma once

#include "Project.h"

#include <QString>
#include <QStringList>

// What the project commands share: telling usage, loading and saving the project file with messages
// that name the file and the cause on standard error, and showing outside text safely.
namespace CommandSupport {

// Prints "quorvel COMMAND: message" (and the usage, when given) on standard error; returns exitCode.
int fail(const char* command, const QString& message, int exitCode = 1, const QString& usage = {});

// The absolute, clean form of a path given on the command line, with the platform's separators (as
// the window's file choosers give paths).
QString absolutePath(const QString& given);

enum class Access
{
    Read,
    Write // the command saves the file: a read-only file is refused before anything is done
};

// Loads the project file at given, which must be a file holding a project (isProjectFileContent):
// anything else is refused with "FILE is not a project file" and left alone. False with a message on
// standard error.
[[nodiscard]] bool loadExistingProject(const char* command, const QString& given, Project* project, QString* path,
                                       Access access = Access::Write);

// Saves the project at path as the window's Save does (the file is edited in place and written
// atomically, only when it changes). False with the warning on standard error.
[[nodiscard]] bool saveProject(Project& project, const QString& path);

// Text from outside (a file name, a path) as it may go to a terminal: control characters, which could
// move the cursor, recolour or retitle the terminal, shown as \xHH.
QString forTerminal(const QString& text);

} // namespace CommandSupport
