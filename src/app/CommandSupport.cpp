/*
 * Carries the steps that project commands have in common, from a typed path to a loaded project
 * and back to disk. Loading and saving run under a host that lets only warnings reach the
 * terminal.
 */
#include "CommandSupport.h"

#include "ConsoleMessageHost.h"
#include "ProjectFile.h"
#include "Terminal.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace CommandSupport {

bool asksForHelp(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"));
}

int printHelp(const QString& text)
{
    Terminal::print(stdout, text);
    return 0;
}

int fail(const char* command, const QString& message, int exitCode, const QString& usage)
{
    QString text = QStringLiteral("quorvel ") + QLatin1String(command) + QStringLiteral(": ") + message + u'\n';
    if (!usage.isEmpty()) {
        text += usage;
    }
    Terminal::print(stderr, text);
    return exitCode;
}

QString absolutePath(const QString& given)
{
    // A relative path is taken from the current directory, and ".." is resolved in the text alone,
    // without following links: "sub/../a.prj" given in /work becomes "/work/a.prj".
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(given).absoluteFilePath()));
}

bool loadExistingProject(const char* command, const QString& given, Project* project, QString* path)
{
    *path = absolutePath(given);
    const QFileInfo info(*path);
    // Tested apart from isFile so that a missing file and a folder get different messages. By now
    // *path is set, and it stays set when loading fails.
    if (!info.exists()) {
        fail(command, given + QStringLiteral(": no such project file (\"quorvel new ") + given +
                          QStringLiteral("\" makes one)"));
        return false;
    }
    if (!info.isFile()) {
        fail(command, given + QStringLiteral(": not a project file but a folder"));
        return false;
    }
    WarningsOnlyHost host;
    return LoadProject(*project, *path, host);
}

bool saveProject(Project& project, const QString& path)
{
    WarningsOnlyHost host;
    return SaveProject(project, path, host);
}

} // namespace CommandSupport
