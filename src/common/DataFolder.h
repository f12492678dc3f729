#pragma once

#include <QString>

// The folder that holds "Schedule.ini", "Errors.txt" and the starting folders "Projects" and
// "Templates": QUORVEL_HOME when set, else the folder of the program file. Ends without a separator.
QString dataFolder();

// dataFolder() joined with a file name.
QString dataFilePath(const QString& fileName);
