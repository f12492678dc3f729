#include "PreviewBuild.h"

#include "DataFolder.h"
#include "DirectoryPhases.h"
#include "DripPlan.h"
#include "GenerationRun.h"
#include "OutputFolder.h"
#include "ProjectFile.h"
#include "ScheduleList.h"
#include "Terminal.h"
#include "TextHelpers.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// Says everything on standard error and answers as a scheduled run does: nobody is asked, every page
// is replaced, a question is answered No.
class PreviewRunHost : public RunHost
{
public:
    MessageAnswer showMessage(const QString& title, const QString& text, MessageIcon icon,
                              MessageButtons buttons) override
    {
        if (icon != MessageIcon::Information) {
            Terminal::print(stderr, (title.isEmpty() ? QString() : title + QStringLiteral(": ")) + text + u'\n');
        }
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
    bool showSummary(const QList<SummaryRow>& rows) override
    {
        (void)rows;
        return true;
    }
    OverwriteAnswer askOverwrite(const QString& path) override
    {
        (void)path;
        return OverwriteAnswer::OverwriteAll;
    }
};

QStringList filesOfSite(const Project& project, const QString& projectPath)
{
    QStringList files = {projectPath, project.settings.HTMLTemplate, project.settings.DirectoryTemplate};
    if (project.settings.chkLinkToAD && !project.settings.LinkToAD.isEmpty()) {
        files.append(project.settings.LinkToAD);
    }
    files.append(project.FilesListBox);
    files.removeAll(QString());
    return files;
}

// The project as a scheduled turn builds it (see ScheduledRun::openProject): the published articles
// and the turn's picks, nothing carried from an earlier build.
bool prepareDrip(Project& project, const QString& projectPath, int turns, QString* error)
{
    DripPlan plan;
    if (!planDrip(scheduleFilePath(), projectPath, turns, &plan, error)) {
        return false;
    }
    project.AutoRun = true;
    project.FilesListBox = plan.published + plan.upcoming;
    project.continuation.HeadlineList.clear();
    project.continuation.FileNameList.clear();
    project.continuation.DescriptionList.clear();
    return true;
}

} // namespace

PreviewBuildResult buildPreview(const PreviewBuildOptions& options, PreviewFolder& folder)
{
    PreviewBuildResult result;
    PreviewRunHost host;
    Project project;
    if (!LoadProject(project, options.projectPath, host)) {
        result.error =
            QDir::toNativeSeparators(options.projectPath) + QStringLiteral(": the project could not be read.");
        result.watched = {options.projectPath};
        return result;
    }
    result.watched = filesOfSite(project, options.projectPath);
    if (options.dripTurns >= 0 && !prepareDrip(project, options.projectPath, options.dripTurns, &result.error)) {
        return result;
    }
    result.watched = filesOfSite(project, options.projectPath);

    // The output folder is copied in so that the preview shows what the next build makes of it. No output
    // folder set (a new project) would name the data folder itself, and one that holds the data folder
    // would copy Schedule.ini, the projects and the previews into the served folder: nothing is copied.
    const QString data = QDir::cleanPath(QDir(dataFolder()).absolutePath());
    QString source;
    if (!project.settings.TargetDirectory.trimmed().isEmpty()) {
        source =
            QDir::cleanPath(QDir(wantedOutputFolder(project.settings.TargetDirectory, dataFolder())).absolutePath());
        if (TextHelpers::pathsEqual(source, data) ||
            TextHelpers::pathsEqual(source + u'/', data.left(source.size() + 1))) {
            source.clear();
        }
    }
    result.outputFolder = source;
    if (!folder.mirror(result.outputFolder, &result.error)) {
        return result;
    }
    project.settings.TargetDirectory = folder.path();
    const RunResult run = runGenerationWithState(
        project, host, options.dripTurns >= 0 ? RunStart::Scheduled : RunStart::Process, directoryPhases());
    if (run.outcome != RunOutcome::Completed) {
        result.error = QStringLiteral("The preview build did not complete.");
        return result;
    }
    result.completed = true;
    result.pageExtension = project.settings.FileExtension.trimmed();
    result.pages = int(run.state.ArticlePagePaths.size());
    if (!run.state.DirectoryPagePaths.isEmpty()) {
        result.frontPage = TextHelpers::fileNameOf(run.state.DirectoryPagePaths.first());
    } else if (!run.state.ArticlePagePaths.isEmpty()) {
        result.frontPage = TextHelpers::fileNameOf(run.state.ArticlePagePaths.last());
    }
    return result;
}
