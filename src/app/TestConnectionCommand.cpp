#include "Commands.h"
#include "ConsoleMessageHost.h"
#include "FtpSettings.h"
#include "ProjectFile.h"
#include "Terminal.h"

#include <QFileInfo>

#include <cstdio>

// "Test This Connection" for a project file: 0 when the connection worked, 1 when it did not.
int runTestConnectionCommand(const QStringList& arguments)
{
    if (arguments.size() != 1) {
        Terminal::print(stderr, QStringLiteral("Usage: quorvel test-connection PROJECT.prj\n"));
        return 2;
    }
    const QString path = QFileInfo(arguments.first()).absoluteFilePath();
    if (!QFileInfo::exists(path)) {
        Terminal::print(stderr, QStringLiteral("quorvel test-connection: %1: no such file\n").arg(arguments.first()));
        return 1;
    }
    Project project;
    WarningsOnlyHost loadHost;
    if (!LoadProject(project, path, loadHost)) {
        return 1;
    }
    FtpClient client;
    ConsoleMessageHost host;
    return testConnection(project, client, host) ? 0 : 1;
}
