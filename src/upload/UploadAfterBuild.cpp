#include "UploadAfterBuild.h"

#include "CodePage.h"
#include "FtpSettings.h"
#include "ScheduleList.h"
#include "TextHelpers.h"

#include <QFileInfo>

namespace {

const QString warningTitle = QStringLiteral("Warning");

QString quotedStatus(const QString& fileName)
{
    return QStringLiteral("Uploading \"") + fileName + QStringLiteral("\"...");
}

bool putFile(FtpClient& client, const QString& path)
{
    return client.put(path, TextHelpers::fileNameOf(path));
}

} // namespace

bool UploadBuild(const Project& project, const RunState& state, RunHost& host, FtpClient& client)
{
    const ProjectSettings& settings = project.settings;
    ApplyFtpSettings(settings, client.settings());
    const qsizetype articles = state.ArticlePagePaths.size();
    const int maximum = int(articles + state.DirectoryPagePaths.size());
    host.setStatusText(QStringLiteral("Preparing to upload by FTP..."));
    host.setProgress(0, maximum);

    const QString remoteDirectory = RemoteDirectory(settings.FTPDirectory);
    const QString folderPrefix = TextHelpers::WithTrailingSeparator(state.OutputFolder);
    const auto work = [&]() -> bool {
        if (!client.connectAndLogin()) {
            return false;
        }
        if (!remoteDirectory.isEmpty() && !client.changeDirectory(remoteDirectory)) {
            return false;
        }
        for (qsizetype i = 0; i < articles; ++i) {
            const QString& path = state.ArticlePagePaths[i];
            host.setStatusText(quotedStatus(TextHelpers::fileNameOf(path)));
            host.setProgress(int(i + 1), maximum);
            host.processEvents();
            if (host.stopRequested() || !putFile(client, path)) {
                return false;
            }
        }
        for (qsizetype j = 0; j < state.DirectoryPagePaths.size(); ++j) {
            const QString& path = state.DirectoryPagePaths[j];
            host.setStatusText(quotedStatus(TextHelpers::fileNameOf(path)));
            host.setProgress(int(articles + j + 1), maximum);
            host.processEvents();
            if (host.stopRequested() || !putFile(client, path)) {
                return false;
            }
        }
        if (!project.LatestPageName.isEmpty()) {
            const QString name = CodePage::decode(project.LatestPageName);
            if (!client.put(folderPrefix + name, name)) {
                return false;
            }
        }
        if (settings.chkLinkToAD) {
            const QString linked = folderPrefix + TextHelpers::fileNameOf(settings.LinkToAD);
            if (!TextHelpers::fileNameOf(settings.LinkToAD).isEmpty() && QFileInfo(linked).isFile() &&
                !putFile(client, linked)) {
                return false;
            }
        }
        // The sitemap and the feed describe the pages above: they go up after them.
        for (const QString& path : state.SiteFilePaths) {
            if (!putFile(client, path)) {
                return false;
            }
        }
        client.disconnect();
        return true;
    };
    if (work()) {
        return true;
    }
    const QString message = client.errorString();
    if (client.connected()) {
        client.disconnect();
    }
    host.showMessage(
        warningTitle,
        QStringLiteral("The FTP connection could not be established due to the following error: \r\n\r\n") + message,
        MessageIcon::Warning, MessageButtons::Ok);
    return false;
}

bool ScheduleBuild(Project& project, RunHost& host)
{
    if (project.Untitled) {
        const MessageAnswer answer = host.showMessage(
            QStringLiteral("Question"),
            QStringLiteral("You need to save the project before scheduling files. Would you like to save now?"),
            MessageIcon::Question, MessageButtons::YesNo);
        if (answer == MessageAnswer::Yes) {
            host.saveProject();
        }
    }
    if (project.Untitled) {
        host.showMessage(QStringLiteral("Schedule Not Completed"),
                         QStringLiteral("The project has not been saved. No scheduling will occur for this project."),
                         MessageIcon::Warning, MessageButtons::Ok);
        return false;
    }
    QString error;
    if (!RegisterProject(project.ProjectPath, project.FilesListBox, project.settings.comboUploadFrequency, &error)) {
        host.showMessage(QStringLiteral("Schedule Not Completed"),
                         QStringLiteral("The files could not be scheduled due to the following error: \r\n\r\n") +
                             error,
                         MessageIcon::Warning, MessageButtons::Ok);
        return false;
    }
    host.showMessage(QStringLiteral("Schedule Completed"), QStringLiteral("Scheduling of files has been completed."),
                     MessageIcon::Information, MessageButtons::Ok);
    return true;
}

void UploadOrSchedule(Project& project, RunState& state, RunHost& host, FtpClient& client)
{
    if (project.settings.chkEnableSchedule) {
        ScheduleBuild(project, host);
    } else {
        UploadBuild(project, state, host, client);
    }
}
