#pragma once

#include <QString>

// Starts the window: makes the application, shows the main window (with the project at projectPath
// loaded, when one is given) and runs until the window closes. Returns the exit code. A scheduled
// start runs the scheduled run shortly after the window shows, and the window closes when it ends.
int runMainWindow(int argc, char** argv, const QString& projectPath, bool scheduledStart);

// The program's window entry: "quorvel" alone, or "quorvel PROJECT.prj" with that project loaded.
// Whether the start is a scheduled one is the command line's decision, made before the window exists.
int startWindow(int argc, char** argv, bool scheduledStart);
