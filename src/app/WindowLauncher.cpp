/*
 * Decides from the arguments whether to open the window, and from the environment whether a
 * display is there to show it.
 */
#include "WindowLauncher.h"

#include "TextHelpers.h"

#include <QString>

bool wantsWindow(int argc, char** argv)
{
    if (argc <= 1) {
        return true;
    }
    // Upper-casing first makes site.prj and SITE.Prj both match; a second argument rules the
    // window out.
    return argc == 2 && TextHelpers::upperAscii(QString::fromLocal8Bit(argv[1])).endsWith(QStringLiteral(".PRJ"));
}

QString noDisplayMessage()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return {};
#else
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(variable)) {
            return {};
        }
    }
    return QStringLiteral("No display: the window needs one (DISPLAY or WAYLAND_DISPLAY). Every job also runs "
                          "from the command line: quorvel --help\n");
#endif
}
