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
    QStringList files = arguments;
    const bool verbose = files.removeAll(QStringLiteral("--verbose")) > 0;
    if (files.size() != 1 || files.first().startsWith(u'-')) {
        Terminal::print(stderr, QStringLiteral("Usage: quorvel test-connection PROJECT.prj [--verbose]\n"));
        return 2;
    }
    const QString path = QFileInfo(files.first()).absoluteFilePath();
    if (!QFileInfo::exists(path)) {
        Terminal::print(stderr, QStringLiteral("quorvel test-connection: %1: no such file\n").arg(files.first()));
        return 1;
    }
    Project project;
    WarningsOnlyHost loadHost;
    if (!LoadProject(project, path, loadHost)) {
        return 1;
    }
    FtpClient client;
    if (verbose) {
        client.settings().conversationLog = [](const QString& line) { Terminal::print(stderr, line + u'\n'); };
    }
    ConsoleMessageHost host;
    return testConnection(project, client, host) ? 0 : 1;
}
