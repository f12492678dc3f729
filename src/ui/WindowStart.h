#pragma once

#include <QString>

// Starts the window: makes the application, shows the main window (with the project at projectPath
// loaded, when one is given) and runs until the window closes. Returns the exit code.
int runMainWindow(int argc, char** argv, const QString& projectPath);

// True when an argument (the program path excluded) is "/auto" in any mix of capitals and small letters.
bool hasAutoArgument(const QStringList& arguments);
