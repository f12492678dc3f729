#include "Commands.h"
#include "ConsoleMessageHost.h"
#include "ConsoleRunHost.h"
#include "DirectoryPhases.h"
#include "GenerationRun.h"
#include "ProjectFile.h"
#include "Terminal.h"
#include "UploadPhases.h"

#include <QFileInfo>

#include <cstdio>

namespace {

const char usageText[] = "Usage: quorvel build PROJECT.prj [--yes] [--overwrite=ask|all|skip] [--no-save] [--upload "
                         "[--changed-only] [--verbose]]\n";

struct BuildArguments
{
    QString projectPath;
    ConsoleRunHost::Options host;
    bool save = true;
    bool upload = false;      // as "Process And Upload All Files Now!": upload, or register when scheduling is on
    bool changedOnly = false; // upload only pages that changed, whatever the project says
    bool verbose = false;     // print the FTP conversation on standard error
};

// False on wrong usage.
bool parseArguments(const QStringList& arguments, BuildArguments* parsed)
{
    bool overwriteGiven = false;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--yes")) {
            parsed->host.confirmSummary = false;
        } else if (argument == QLatin1String("--no-save")) {
            parsed->save = false;
        } else if (argument == QLatin1String("--upload")) {
            parsed->upload = true;
        } else if (argument == QLatin1String("--changed-only")) {
            parsed->changedOnly = true;
        } else if (argument == QLatin1String("--verbose")) {
            parsed->verbose = true;
        } else if (argument.startsWith(QLatin1String("--overwrite="))) {
            const QString value = argument.mid(12);
            if (value == QLatin1String("ask")) {
                parsed->host.overwrite = ConsoleRunHost::OverwritePolicy::Ask;
            } else if (value == QLatin1String("all")) {
                parsed->host.overwrite = ConsoleRunHost::OverwritePolicy::OverwriteAll;
            } else if (value == QLatin1String("skip")) {
                parsed->host.overwrite = ConsoleRunHost::OverwritePolicy::SkipAll;
            } else {
                return false;
            }
            overwriteGiven = true;
        } else if (argument.startsWith(u'-') || !parsed->projectPath.isEmpty()) {
            return false;
        } else {
            parsed->projectPath = argument;
        }
    }
    if (!overwriteGiven) {
        // Nobody to ask: existing pages are replaced, as a scheduled build does.
        parsed->host.overwrite = ConsoleRunHost::stdinIsTerminal() ? ConsoleRunHost::OverwritePolicy::Ask
                                                                   : ConsoleRunHost::OverwritePolicy::OverwriteAll;
    }
    // The upload options mean nothing without an upload.
    return !parsed->projectPath.isEmpty() && (parsed->upload || (!parsed->changedOnly && !parsed->verbose));
}

void printLine(const QString& line)
{
    Terminal::print(stderr, line + u'\n');
}

} // namespace

int runBuildCommand(const QStringList& arguments)
{
    BuildArguments parsed;
    if (!parseArguments(arguments, &parsed)) {
        Terminal::print(stderr, QString::fromLatin1(usageText));
        return 2;
    }
    const QString path = QFileInfo(parsed.projectPath).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        Terminal::print(stderr, QStringLiteral("quorvel build: %1: no such project file\n").arg(parsed.projectPath));
        return 1;
    }

    Project project;
    WarningsOnlyHost quiet;
    if (!LoadProject(project, path, quiet)) {
        return 1;
    }

    ConsoleRunHost host(parsed.host);
    bool uploaded = true;
    UploadBuildOptions upload;
    upload.changedOnly = parsed.changedOnly;
    upload.log = printLine;
    upload.notice = printLine;
    if (parsed.verbose) {
        upload.conversationLog = printLine;
    }
    const RunPhases phases = parsed.upload ? fullPhases(upload, &uploaded) : directoryPhases();
    const RunOutcome outcome =
        runGeneration(project, host, parsed.upload ? RunStart::ProcessAndUpload : RunStart::Process, phases);
    if (outcome != RunOutcome::Completed) {
        return 1;
    }
    // Saving keeps the continuation state, so that the next build goes on where this one ended.
    if (parsed.save && !SaveProject(project, path, quiet)) {
        return 1;
    }
    return uploaded ? 0 : 1;
}
