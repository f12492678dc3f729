#pragma once

#include <QString>

// Starts the window: makes the application, shows the main window (with the project at projectPath
// loaded, when one is given) and runs until the window closes. Returns the exit code.
int runMainWindow(int argc, char** argv, const QString& projectPath);

// The program's window entry: "quorvel" alone, or "quorvel PROJECT.prj" with that project loaded.
int startWindow(int argc, char** argv);

// True when the command line asks for the window: no arguments, or one argument naming a ".prj" file.
bool wantsWindow(int argc, char** argv);

// True when an argument (the program path excluded) holds "/auto" in any mix of capitals and small letters.
bool hasAutoArgument(const QStringList& arguments);
