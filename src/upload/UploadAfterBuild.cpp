/*
 * Ends a build by either sending its pages over FTP or registering the project's articles for
 * scheduled runs. UploadOrSchedule picks the way from the project's schedule setting. For an
 * upload, the list of pages from the run state goes through an FtpPublisher, whose progress and
 * failures come back through the host. An early session may already have been opened while the
 * pages were made; it and the later upload derive settings, folder and record from the same
 * project values, so both must keep deriving them alike.
 */
#include "UploadAfterBuild.h"

#include "CodePage.h"
#include "FtpPublisher.h"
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

// Article pages, directory pages, the newest article page and the linked page, in that order.
QList<PublishFile> filesOfBuild(const Project& project, const RunState& state, SendWhen when)
{
    QList<PublishFile> files;
    const auto add = [&](const QString& path) { files.append({path, TextHelpers::fileNameOf(path), when}); };
    for (const QString& path : state.ArticlePagePaths) {
        add(path);
    }
    for (const QString& path : state.DirectoryPagePaths) {
        add(path);
    }
    // The prefix ends in a separator, so the bare names below can be appended to it directly.
    const QString folderPrefix = TextHelpers::WithTrailingSeparator(state.OutputFolder);
    if (!project.LatestPageName.isEmpty()) {
        const QString name = CodePage::decode(project.LatestPageName);
        files.append({folderPrefix + name, name, when});
    }
    // LinkToAD may hold a path, but only its last part counts: "pages/offer.html" is looked for as
    // "offer.html" in the output folder. It joins the list only when the setting is on and that
    // file exists there.
    const QString linkedName = TextHelpers::fileNameOf(project.settings.LinkToAD);
    if (project.settings.chkLinkToAD && !linkedName.isEmpty() && QFileInfo(folderPrefix + linkedName).isFile()) {
        add(folderPrefix + linkedName);
    }
    // The sitemap and the feed describe the pages above: they go up after them.
    for (const QString& path : state.SiteFilePaths) {
        add(path);
    }
    return files;
}

} // namespace

bool UploadBuild(const Project& project, const RunState& state, RunHost& host, FtpClient& client,
                 const UploadBuildOptions& options)
{
    const ProjectSettings& settings = project.settings;
    // Fills the client's own settings in place, so this has to come before the publisher opens the
    // connection.
    ApplyFtpSettings(settings, client.settings());
    const qsizetype articles = state.ArticlePagePaths.size();
    // With 3 article pages and 1 directory page the maximum is 4. A fifth file then changes the
    // status text but leaves the bar where it is.
    const int maximum = int(articles + state.DirectoryPagePaths.size());
    host.setStatusText(QStringLiteral("Preparing to upload by FTP..."));
    host.setProgress(0, maximum);

    // Either switch is enough: the option can turn skipping on for one upload, but cannot turn off
    // the project's setting.
    const bool changedOnly = settings.UploadChangedOnly || options.changedOnly;
    PublishOptions publishing;
    // An untitled project has no file path to key an upload record with, so the publisher gets an
    // empty one.
    publishing.projectPath = project.Untitled ? QString() : project.ProjectPath;
    publishing.log = options.log;
    publishing.earlySession = options.earlySession;
    publishing.stopRequested = [&host] { return host.stopRequested(); };
    publishing.progress = [&](const QString& name, int number, int count) {
        (void)count;
        host.setStatusText(quotedStatus(name));
        if (number <= maximum) { // the newest and the linked page are not counted
            host.setProgress(number, maximum);
        }
        host.processEvents();
    };
    QString passwordError;
    // Checked before the publisher exists, so unusable passwords end here with a warning and no
    // connection attempt by this function.
    if (!CheckFtpPasswords(settings, &passwordError)) {
        host.showMessage(warningTitle,
                         QStringLiteral("The FTP connection could not be established due to the following error: "
                                        "\r\n\r\n") +
                             passwordError,
                         MessageIcon::Warning, MessageButtons::Ok);
        return false;
    }
    FtpPublisher publisher(client, publishing);
    // send() is skipped when open() fails, but close() runs in both cases, and before
    // errorString() is read, so that the warning can include trouble from closing.
    const bool sent = publisher.open(RemoteDirectory(settings.FTPDirectory)) &&
                      publisher.send(filesOfBuild(project, state, changedOnly ? SendWhen::Changed : SendWhen::Always));
    const bool closed = publisher.close();
    if (options.log && sent) {
        options.log(QStringLiteral("Uploaded %1 file(s); %2 unchanged.")
                        .arg(publisher.sentCount())
                        .arg(publisher.unchangedCount()));
    }
    if (sent && closed) {
        return true;
    }
    // The publisher separates its messages with plain line feeds; they are turned into the CR LF
    // pairs used by the rest of the message.
    host.showMessage(
        warningTitle,
        QStringLiteral("The FTP connection could not be established due to the following error: \r\n\r\n") +
            publisher.errorString().replace(QLatin1Char('\n'), QStringLiteral("\r\n")),
        MessageIcon::Warning, MessageButtons::Ok);
    // If only closing failed, the user has seen the warning but the result is still true, because
    // the files themselves were put.
    return sent;
}

std::unique_ptr<FtpEarlySession> StartEarlyUploadSession(const Project& project)
{
    const ProjectSettings& settings = project.settings;
    QString passwordError;
    // The password text is dropped here on purpose: UploadBuild repeats the check and shows it, so
    // the user is told once.
    if (settings.chkEnableSchedule || !CheckFtpPasswords(settings, &passwordError)) {
        return nullptr;
    }
    FtpClientSettings client;
    ApplyFtpSettings(settings, client);
    // This string is part of the record's key. Spelled differently from the folder UploadBuild
    // opens, it would name another record file.
    const QString folder = RemoteDirectory(settings.FTPDirectory);
    // The record UploadBuild's publisher reads (PublishOptions::projectPath).
    const QString recordPath = project.Untitled ? QString()
                                                : UploadRecord::pathFor(project.ProjectPath, client.host, client.port,
                                                                        client.username, folder);
    return std::make_unique<FtpEarlySession>(client, folder, recordPath);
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
    // Asked again because the answer may have been No, or the save may not have happened. Only the
    // project's present state tells whether there is a path to register.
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
    if (host.stopRequested()) {
        return; // a stopped build neither uploads nor registers anything
    }
    if (project.settings.chkEnableSchedule) {
        // The results of both branches are dropped, since each has already told the user about its
        // failure through the host.
        ScheduleBuild(project, host);
    } else {
        UploadBuild(project, state, host, client);
    }
}
