#include "CommandHelp.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "ConsoleMessageHost.h"
#include "ConsoleRunHost.h"
#include "DirectoryPhases.h"
#include "GenerationRun.h"
#include "PasswordPrompt.h"
#include "ProjectFile.h"
#include "Terminal.h"
#include "UploadPhases.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

const char buildCommandName[] = "build";

struct BuildArguments
{
    QString projectPath;
    ConsoleRunHost::Options host;
    bool save = true;
    bool upload = false;      // as "Process And Upload All Files Now!": upload, or register when scheduling is on
    bool changedOnly = false; // upload only pages that changed, whatever the project says
    bool verbose = false;     // print the FTP conversation on standard error
    bool json = false;        // the summary as JSON
};

// False on wrong usage, with the reason.
bool parseArguments(const CommandArguments& arguments, BuildArguments* parsed, QString* error)
{
    parsed->host.confirmSummary = !arguments.has("--yes");
    parsed->save = !arguments.has("--no-save");
    parsed->upload = arguments.has("--upload");
    parsed->changedOnly = arguments.has("--changed-only");
    parsed->verbose = arguments.has("--verbose");
    parsed->host.quiet = arguments.has("--quiet");
    parsed->json = arguments.has("--json");
    if (const std::optional<QString> overwrite = arguments.value("--overwrite")) {
        parsed->host.overwrite = *overwrite == QLatin1String("ask")   ? ConsoleRunHost::OverwritePolicy::Ask
                                 : *overwrite == QLatin1String("all") ? ConsoleRunHost::OverwritePolicy::OverwriteAll
                                                                      : ConsoleRunHost::OverwritePolicy::SkipAll;
    } else {
        // Nobody to ask: existing pages are replaced, as a scheduled build does.
        parsed->host.overwrite = ConsoleRunHost::stdinIsTerminal() ? ConsoleRunHost::OverwritePolicy::Ask
                                                                   : ConsoleRunHost::OverwritePolicy::OverwriteAll;
    }
    if (arguments.operands.size() != 1) {
        *error = arguments.operands.isEmpty() ? QStringLiteral("no project file named")
                                              : QStringLiteral("name one project file");
        return false;
    }
    parsed->projectPath = arguments.operands.first();
    if (!parsed->upload && (parsed->changedOnly || parsed->verbose)) {
        *error = QStringLiteral("--changed-only and --verbose go with --upload");
        return false;
    }
    return true;
}

struct BuildSummary
{
    bool completed = false;
    QString notes; // what the run ended with ("2 files have been processed.")
    int articlePages = 0;
    int written = 0; // of the article pages: the others were already made, or kept at a question
    int directoryPages = 0;
    QString folder; // where the pages are
    bool uploadTried = false;
    UploadCounts upload;
    double seconds = 0;
};

// The summary on standard output, always in this order: the build, the upload, the time taken.
QString summaryText(const BuildSummary& s)
{
    QString text = QStringLiteral("Build: ");
    text += s.completed ? QStringLiteral("%1 article page(s) (%2 written, %3 left as they were), %4 directory page(s)")
                              .arg(s.articlePages)
                              .arg(s.written)
                              .arg(s.articlePages - s.written)
                              .arg(s.directoryPages)
                        : QStringLiteral("not completed");
    const QString notes = s.notes.trimmed();
    text +=
        notes.isEmpty() ? QStringLiteral(".\n") : QStringLiteral("; ") + QString(notes).replace(u'\n', u' ') + u'\n';
    if (s.completed && !s.folder.isEmpty()) {
        text += QStringLiteral("Pages: %1\n").arg(QDir::toNativeSeparators(s.folder));
    }
    if (s.uploadTried) {
        text += QStringLiteral("Upload: %1 sent, %2 unchanged, %3 failed.\n")
                    .arg(s.upload.sent)
                    .arg(s.upload.unchanged)
                    .arg(s.upload.failed);
    }
    return text + QStringLiteral("Time: %1 s\n").arg(s.seconds, 0, 'f', 1);
}

QString summaryJson(const BuildSummary& s)
{
    QJsonObject o{{QStringLiteral("completed"), s.completed},
                  {QStringLiteral("articlePages"), s.articlePages},
                  {QStringLiteral("written"), s.written},
                  {QStringLiteral("left"), s.articlePages - s.written},
                  {QStringLiteral("directoryPages"), s.directoryPages},
                  {QStringLiteral("folder"), QDir::toNativeSeparators(s.folder)},
                  {QStringLiteral("notes"), s.notes.trimmed()},
                  {QStringLiteral("uploaded"), s.upload.sent},
                  {QStringLiteral("unchanged"), s.upload.unchanged},
                  {QStringLiteral("failed"), s.upload.failed},
                  {QStringLiteral("seconds"), qRound(s.seconds * 1000) / 1000.0}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

} // namespace

int runBuildCommand(const CommandArguments& arguments)
{
    BuildArguments parsed;
    QString error;
    if (!parseArguments(arguments, &parsed, &error)) {
        return CommandSupport::fail(buildCommandName, error, 2,
                                    commandUsage(*findNamedCommand(QStringLiteral("build"))));
    }
    QElapsedTimer clock;
    clock.start();
    Project project;
    QString path;
    if (!CommandSupport::loadExistingProject(buildCommandName, parsed.projectPath, &project, &path,
                                             parsed.save ? CommandSupport::Access::Write
                                                         : CommandSupport::Access::Read)) {
        return 1;
    }

    parsed.host.articleCount = int(project.FilesListBox.size());
    ConsoleRunHost host(parsed.host);
    const auto line = [&host](const QString& text) { host.printLine(text); };
    BuildSummary summary;
    bool uploaded = true;
    UploadBuildOptions upload;
    upload.changedOnly = parsed.changedOnly;
    if (!parsed.host.quiet) {
        upload.log = line;
    }
    upload.notice = line;
    upload.counts = &summary.upload;
    upload.askPassphrase = askPassphraseAtTerminal;
    if (parsed.verbose) {
        upload.conversationLog = line;
    }
    const RunPhases phases = parsed.upload ? fullPhases(upload, &uploaded) : directoryPhases();
    const RunResult result =
        runGenerationWithState(project, host, parsed.upload ? RunStart::ProcessAndUpload : RunStart::Process, phases);
    // A build whose upload did not complete made every page: the summary says so, but the project is
    // not saved, or the next build would go on past pages the server never got.
    const bool uploadIncomplete = result.outcome == RunOutcome::UploadIncomplete;
    summary.completed = result.outcome == RunOutcome::Completed || uploadIncomplete;
    summary.notes = host.notes();
    summary.articlePages = result.state.ArticlePagesAdded;
    summary.written = result.state.ArticlePagesWritten;
    summary.directoryPages = int(result.state.DirectoryPagePaths.size());
    if (!result.state.ScheduleOnly) { // a registration writes no page
        summary.folder = result.state.OutputFolder;
    }
    summary.uploadTried = parsed.upload && !result.state.ScheduleOnly && summary.completed;
    int exitCode = 0;
    if (!summary.completed) {
        exitCode = 1;
    } else if (uploadIncomplete) {
        Terminal::print(stderr, QStringLiteral("quorvel build: the upload did not complete, so the project was not "
                                               "saved: the next build makes the same pages again. The pages are in "
                                               "%1; \"quorvel upload %2\" sends them without building.\n")
                                    .arg(QDir::toNativeSeparators(result.state.OutputFolder), parsed.projectPath));
        exitCode = 1;
    } else if (parsed.save && !CommandSupport::saveProject(project, path)) {
        // Saving keeps the continuation state, so that the next build goes on where this one ended.
        exitCode = 1;
    } else if (!uploaded) {
        exitCode = 1;
    }
    summary.seconds = double(clock.elapsed()) / 1000.0;
    if (parsed.json) {
        Terminal::print(stdout, summaryJson(summary));
    } else if (summary.completed) {
        Terminal::print(stdout, summaryText(summary));
    }
    return exitCode;
}
