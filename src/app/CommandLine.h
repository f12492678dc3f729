#pragma once

#include <QStringList>

// The whole command line without the window: which command runs (a named one, the scheduled run, help
// or the version) and its exit code. arguments: those after the program path. Needs the
// QCoreApplication that main() makes.
int runCommandLine(QStringList arguments);
