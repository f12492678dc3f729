#include "GenerationRun.h"

#include "ArticlePage.h"
#include "ArticleReader.h"
#include "ArticleTemplate.h"
#include "CodePage.h"
#include "DataFolder.h"
#include "OutputFolder.h"
#include "PageName.h"
#include "SummaryRows.h"
#include "TextHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

const QString Warning = QStringLiteral("Warning");

void warn(RunHost& host, const QString& text)
{
    host.showMessage(Warning, text, MessageIcon::Warning, MessageButtons::Ok);
}

bool isFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The checks that stop a run before anything changes; the first that fails shows its message.
bool passesChecks(const Project& project, RunHost& host)
{
    const ProjectSettings& s = project.settings;
    if (s.TargetDirectory.trimmed().isEmpty()) {
        warn(host, QStringLiteral("The output folder is empty! Please check to make sure that you entered a "
                                  "correct output folder."));
        return false;
    }
    if (!isFile(s.HTMLTemplate)) {
        warn(host, QStringLiteral("The template file does not exist! Please check to make sure that you entered a "
                                  "correct template file."));
        return false;
    }
    if (!s.ArticleTemplate.trimmed().isEmpty() && !isFile(s.ArticleTemplate)) {
        warn(host, QStringLiteral("The article template file does not exist! Please check to make sure that you "
                                  "entered a correct article template file."));
        return false;
    }
    if (project.FilesListBox.isEmpty()) {
        warn(host, QStringLiteral("Please select at least one text file to use in the \"My Articles\" page!"));
        return false;
    }
    // Pages are named "name" + extension inside the output folder: an extension with a folder
    // separator would put them elsewhere.
    if (extensionHoldsSeparator(s.FileExtension)) {
        warn(host, QStringLiteral("The extension of produced files must not contain \"/\" or \"\\\". Please "
                                  "choose an extension such as \".html\".\n\n") +
                       s.FileExtension);
        return false;
    }
    return true;
}

// (done * 100) / total to the nearest whole number, halves to the even neighbour.
int progressPercent(qint64 done, qint64 total)
{
    const qint64 scaled = done * 100;
    qint64 q = scaled / total;
    const qint64 twiceRemainder = 2 * (scaled % total);
    if (twiceRemainder > total || (twiceRemainder == total && (q % 2) != 0)) {
        ++q;
    }
    return int(q);
}

void restoreControls(RunHost& host)
{
    host.setStatusVisible(false);
    host.setControlsEnabled(true);
    host.setProgressVisible(false);
}

RunOutcome fail(RunHost& host, const QString& what, const QString& error)
{
    restoreControls(host);
    warn(host, what + QStringLiteral("\n\n") + error);
    return RunOutcome::Failed;
}

void recordPage(Project& project, RunState& state, const ArticleEntry& entry, const QByteArray& pageName,
                const QString& pagePath)
{
    state.ArticlePagePaths.append(pagePath);
    project.continuation.FileNameList.append(pageName);
    project.continuation.HeadlineList.append(entry.Headline);
    project.continuation.DescriptionList.append(entry.Description);
    ++state.RecordedCount;
}

} // namespace

RunOutcome runGeneration(Project& project, RunHost& host, RunStart start, const RunPhases& phases)
{
    const bool autoRun = project.AutoRun || start == RunStart::Scheduled;
    const bool processAndUpload = start == RunStart::ProcessAndUpload && !autoRun;

    if (processAndUpload && project.settings.chkEnableSchedule && project.Untitled) {
        const MessageAnswer answer = host.showMessage(
            QStringLiteral("Question"),
            QStringLiteral("You need to save the project before scheduling files. Would you like to save now?"),
            MessageIcon::Question, MessageButtons::YesNo);
        if (answer == MessageAnswer::Yes) {
            host.saveProject();
        }
    }

    if (!passesChecks(project, host)) {
        return RunOutcome::Stopped;
    }
    if (!autoRun && !host.showSummary(summaryRows(project))) {
        return RunOutcome::Stopped;
    }

    // Set-up.
    const ProjectSettings& settings = project.settings;
    ContinuationState& continuation = project.continuation;
    bool askOnExisting = true;
    bool writePage = true;
    host.setProgress(0, 100);
    host.setProgressVisible(true);
    int prefixCounter = settings.Prefix;
    host.setControlsEnabled(false);
    RunState state;
    state.ProcessAndUpload = processAndUpload;
    state.ScheduleOnly = processAndUpload && settings.chkEnableSchedule;
    state.PageNumber = settings.StartIndex;
    host.setStatusText(QStringLiteral("Waiting..."));
    host.setStatusVisible(true);
    if (continuation.AddToLast) {
        state.PendingName = continuation.LHeadline;
        state.PageNumber = continuation.LIndex;
        state.Pending = int(continuation.HeadlineList.size());
    }

    ArticleTemplate articleTemplate;
    QString error;
    if (!LoadArticleTemplate(settings.HTMLTemplate, &articleTemplate, &error)) {
        return fail(host, QStringLiteral("The article template could not be read."), error);
    }

    state.OutputFolder = resolveOutputFolder(settings.TargetDirectory, dataFolder());
    const QString folderPrefix = TextHelpers::WithTrailingSeparator(state.OutputFolder);

    // The article pages.
    QStringList skipped;
    const qsizetype total = project.FilesListBox.size();
    for (qsizetype i = 0; i < total; ++i) {
        const QString& source = project.FilesListBox[i];
        ArticleEntry entry;
        const ArticleReadResult read = ReadArticle(source, settings.chkNoDescription, host, &entry, &error);
        if (read == ArticleReadResult::Unreadable) {
            return fail(host, QStringLiteral("An article file could not be read."), error);
        }
        if (read == ArticleReadResult::TooFewLines) {
            skipped.append(error);
        } else {
            MakePageName(entry, settings, prefixCounter);
            const ArticlePage page = BuildArticlePage(articleTemplate, entry, settings);
            project.LatestHeadline = page.headline;
            if (!entry.BodyLines.isEmpty()) {
                project.LatestParagraph = entry.BodyLines.first();
            }
            host.setStatusText(QStringLiteral("Saving HTML file \"") + entry.PageName + QStringLiteral("\"..."));

            const QString pagePath = folderPrefix + entry.PageName;
            if (autoRun) {
                writePage = true;
                askOnExisting = false;
            }
            if (askOnExisting) {
                writePage = true;
                if (QFileInfo::exists(pagePath)) {
                    switch (host.askOverwrite(pagePath)) {
                    case OverwriteAnswer::Overwrite:
                        break;
                    case OverwriteAnswer::Skip:
                        writePage = false;
                        break;
                    case OverwriteAnswer::OverwriteAll:
                        askOnExisting = false;
                        break;
                    case OverwriteAnswer::SkipAll:
                        writePage = false;
                        askOnExisting = false;
                        break;
                    }
                }
            }

            const QByteArray pageName = CodePage::encode(entry.PageName);
            if (writePage) {
                if (!state.ScheduleOnly && !SaveArticlePage(page.text, pagePath, entry.WasUtf16, &error)) {
                    return fail(host, QStringLiteral("An article page could not be written."), error);
                }
                recordPage(project, state, entry, pageName, pagePath);
            } else if (processAndUpload) {
                recordPage(project, state, entry, pageName, pagePath);
            }
        }
        host.setProgress(progressPercent(i + 1, total), 100);
        host.processEvents();
    }

    // The directory pages and the links between them.
    project.LatestPageName.clear();
    host.setStatusText(QStringLiteral("Processing article directory pages..."));
    if (!settings.ArticleTemplate.trimmed().isEmpty() && !settings.chkNoArticles && phases.buildDirectoryPages) {
        if (!phases.buildDirectoryPages(project, state, host, &error)) {
            return fail(host, QStringLiteral("The article directory pages could not be built."), error);
        }
    }
    host.setStatusText(QStringLiteral("Resolving links between article directory pages..."));
    if (state.DirectoryPagePaths.size() >= 2 && phases.writePageLinks) {
        for (qsizetype i = 0; i < state.DirectoryPagePaths.size(); ++i) {
            const QString& path = state.DirectoryPagePaths[i];
            if (QFileInfo::exists(path) && !phases.writePageLinks(path, int(i), state.DirectoryPagePaths, &error)) {
                return fail(host, QStringLiteral("The links between article directory pages could not be written."),
                            error);
            }
        }
    }
    if (autoRun) {
        project.AutoDirectoryPagePaths = state.DirectoryPagePaths;
    }
    if (settings.chkLinkToAD && isFile(settings.LinkToAD) && phases.linkPageToDirectory) {
        if (!phases.linkPageToDirectory(project, state, &error)) {
            return fail(host, QStringLiteral("The page could not be linked to the article directory pages."), error);
        }
    }
    if (processAndUpload && phases.uploadOrSchedule) {
        phases.uploadOrSchedule(project, state, host);
    }

    // Completion.
    host.setStatusText(QStringLiteral("Completed!"));
    if (!skipped.isEmpty()) {
        warn(host, QStringLiteral("These articles have too few lines to make a page and were skipped:\n\n") +
                       skipped.join(u'\n'));
    }
    if (!autoRun) {
        const QString text =
            total == 1 ? QStringLiteral("1 file has been processed.")
                       : QLocale::system().toString(qlonglong(total)) + QStringLiteral(" files have been processed.");
        host.showMessage(QStringLiteral("Information"), text, MessageIcon::Information, MessageButtons::Ok);
    }
    restoreControls(host);
    project.ADPage = TextHelpers::WithTrailingSeparator(settings.TargetDirectory) + state.LastDirectoryPageName;
    continuation.AddToLast = true;
    project.Unchanged = false;
    project.settings.Prefix = int(qint64(settings.Prefix) + total);
    host.projectChanged();
    return RunOutcome::Completed;
}
