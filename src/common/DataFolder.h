#pragma once

#include <QString>

// The folder that holds "Schedule.ini", "Errors.txt" and the starting folders "Projects" and
// "Templates": QUORVEL_HOME when set; else the folder of the program file when the user may write
// there and it is not a system folder (a copy of the program in a folder of its own);
// else, for an installed program, userDataFolder(), made when missing. Ends without a separator.
QString dataFolder();

// Whether folder is where the system keeps installed programs (/usr/..., /bin, /sbin; on Windows the
// Program Files folders), where a program must not keep files even when it could (run by root, or
// with administrator rights).
bool isSystemProgramFolder(const QString& folder);

// The per-user data folder: "~/.local/share/quorvel" on Linux (after XDG_DATA_HOME),
// "%LOCALAPPDATA%\Quorvel" on Windows.
QString userDataFolder();

// dataFolder() joined with a file name.
QString dataFilePath(const QString& fileName);
