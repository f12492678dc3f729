/*
 * Uploads a project's existing output folder and reports the counts, with no build beforehand. The
 * project is loaded for reading, the command's options are turned into UploadBuildOptions, and
 * UploadOutputFolder does the work, reporting through the console host and filling in the folder
 * and the counts. Wrong usage returns 2, a failed load or upload 1.
 */
#include "CommandHelp.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "ConsoleRunHost.h"
#include "Terminal.h"
#include "UploadOutputFolder.h"

#include <QDir>

#include <cstdio>

// Sends what the project's output folder holds, as the upload after a build would, without building:
// after an upload that failed or was stopped, whose build left the project as it was.
int runUploadCommand(const CommandArguments& arguments)
{
    const char* const name = "upload";
    if (arguments.operands.size() != 1) {
        return CommandSupport::fail(name,
                                    arguments.operands.isEmpty() ? QStringLiteral("no project file named")
                                                                 : QStringLiteral("name one project file"),
                                    2, commandUsage(*findNamedCommand(QLatin1String(name))));
    }
    Project project;
    QString path;
    if (!CommandSupport::loadExistingProject(name, arguments.operands.first(), &project, &path,
                                             CommandSupport::Access::Read)) {
        return 1;
    }
    ConsoleRunHost host({.confirmSummary = false, .overwrite = ConsoleRunHost::OverwritePolicy::SkipAll});
    // Captures host by reference, and options keeps copies of this lambda, so host must live until
    // the upload has returned.
    const auto line = [&host](const QString& text) { host.printLine(text); };
    UploadCounts counts;
    UploadBuildOptions options;
    options.changedOnly = arguments.has("--changed-only");
    options.log = line;
    options.notice = line;
    options.counts = &counts;
    if (arguments.has("--verbose")) {
        options.conversationLog = line;
    }
    FtpClient client;
    QString folder;
    const bool sent = UploadOutputFolder(project, host, client, options, &folder);
    // Printed after a failed upload too, so that the counts show how far it got; the exit code
    // alone tells success from failure.
    Terminal::print(stdout, QStringLiteral("Upload of %1: %2 sent, %3 unchanged, %4 failed.\n")
                                .arg(QDir::toNativeSeparators(folder))
                                .arg(counts.sent)
                                .arg(counts.unchanged)
                                .arg(counts.failed));
    return sent ? 0 : 1;
}
