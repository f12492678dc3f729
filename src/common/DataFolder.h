#pragma once

#include <QString>

// The folder that holds "Schedule.ini", "Errors.txt" and the starting folders "Projects" and
// "Templates": QUORVEL_HOME when set; else the folder of the program file when the user may write
// there (a copy of the program in a folder of its own, and Windows); else, for an installed program,
// userDataFolder(), made when missing. Ends without a separator.
QString dataFolder();

// The per-user data folder: "~/.local/share/quorvel" on Linux (after XDG_DATA_HOME), the local
// application data folder on Windows.
QString userDataFolder();

// dataFolder() joined with a file name.
QString dataFilePath(const QString& fileName);
