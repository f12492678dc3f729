/*
 * Decides from argument count and a case-insensitive ".prj" ending, without touching the disk.
 */
#include "WindowLauncher.h"

#include "TextHelpers.h"

#include <QString>

bool wantsWindow(int argc, char** argv)
{
    if (argc <= 1) {
        return true;
    }
    return argc == 2 && TextHelpers::upperAscii(QString::fromLocal8Bit(argv[1])).endsWith(QStringLiteral(".PRJ"));
}
