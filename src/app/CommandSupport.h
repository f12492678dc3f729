#pragma once

#include "Project.h"

#include <QString>
#include <QStringList>

// What the project commands share: asking for help, telling usage, loading and saving the project file
// with messages that name the file and the cause on standard error.
namespace CommandSupport {

// "--help" or "-h" anywhere among the arguments.
bool asksForHelp(const QStringList& arguments);

// Prints text on standard output and returns 0 (the answer to --help).
int printHelp(const QString& text);
// Prints "quorvel COMMAND: message" (and the usage, when given) on standard error; returns exitCode.
int fail(const char* command, const QString& message, int exitCode = 1, const QString& usage = {});

// The absolute, clean form of a path given on the command line, with the platform's separators (as
// the window's file choosers give paths).
QString absolutePath(const QString& given);

// Loads the project file at given (which must be a file). False with a message on standard error.
[[nodiscard]] bool loadExistingProject(const char* command, const QString& given, Project* project, QString* path);

// Saves the project at path as the window's Save does (the file is edited in place and written
// atomically, only when it changes). False with the warning on standard error.
[[nodiscard]] bool saveProject(Project& project, const QString& path);

} // namespace CommandSupport
