#include "UploadAfterBuild.h"

#include "CodePage.h"
#include "Disk.h"
#include "FtpRemoteFolder.h"
#include "FtpSettings.h"
#include "Publisher.h"
#include "SftpRemoteFolder.h"
#include "SftpSettings.h"
#include "TextHelpers.h"

#include <QSet>

namespace {

const QString warningTitle = QStringLiteral("Warning");

QString quotedStatus(const QString& fileName)
{
    return QStringLiteral("Uploading \"") + fileName + QStringLiteral("\"...");
}

// The stages of a build's files: a page goes up only once every page it links to is there.
enum Stage
{
    ArticleStage,
    DirectoryStage,
    LinkingStage, // the newest article page and the linked page
    SiteFileStage // the sitemap and the feed describe every page above
};

// Article pages, directory pages, the newest article page and the linked page, then the sitemap and the
// feed. A file named twice (the newest article page is among the article pages) goes once, in its first
// stage.
QList<PublishFile> filesOfBuild(const Project& project, const RunState& state, SendWhen when)
{
    QList<PublishFile> files;
    QSet<QString> names;
    const auto add = [&](const QString& path, const QString& name, Stage stage) {
        if (!names.contains(name)) {
            names.insert(name);
            files.append({path, name, when, stage});
        }
    };
    for (const QString& path : state.ArticlePagePaths) {
        add(path, TextHelpers::fileNameOf(path), ArticleStage);
    }
    for (const QString& path : state.DirectoryPagePaths) {
        add(path, TextHelpers::fileNameOf(path), DirectoryStage);
    }
    const QString folderPrefix = TextHelpers::WithTrailingSeparator(state.OutputFolder);
    if (!project.LatestPageName.isEmpty()) {
        const QString name = CodePage::decode(project.LatestPageName);
        add(folderPrefix + name, name, LinkingStage);
    }
    const QString linkedName = TextHelpers::fileNameOf(project.settings.LinkToAD);
    if (project.settings.chkLinkToAD && !linkedName.isEmpty() &&
        Disk::current().look(folderPrefix + linkedName, Disk::Links::Followed).isFile()) {
        add(folderPrefix + linkedName, linkedName, LinkingStage);
    }
    for (const QString& path : state.SiteFilePaths) {
        add(path, TextHelpers::fileNameOf(path), SiteFileStage);
    }
    return files;
}

} // namespace

bool UploadBuild(const Project& project, const RunState& state, RunHost& host, FtpClient& client,
                 const UploadBuildOptions& options)
{
    const bool changedOnly = project.settings.UploadChangedOnly || options.changedOnly;
    const QList<PublishFile> files = filesOfBuild(project, state, changedOnly ? SendWhen::Changed : SendWhen::Always);
    return UploadFiles(project, files, int(state.ArticlePagePaths.size() + state.DirectoryPagePaths.size()), host,
                       client, options, state.WithdrawnSiteFiles);
}

bool UploadFiles(const Project& project, const QList<PublishFile>& files, int counted, RunHost& host, FtpClient& client,
                 const UploadBuildOptions& options, const QStringList& withdrawn)
{
    const ProjectSettings& settings = project.settings;
    ApplyFtpSettings(settings, client.settings());
    if (options.conversationLog) {
        client.settings().conversationLog = options.conversationLog;
    }
    if (options.notice) {
        client.settings().notice = options.notice;
    }
    const int maximum = counted;
    host.setStatusText(UsesSftp(settings) ? QStringLiteral("Preparing to upload by SFTP...")
                                          : QStringLiteral("Preparing to upload by FTP..."));
    host.setProgress(0, maximum);

    PublishOptions publishing;
    publishing.projectPath = project.Untitled ? QString() : project.ProjectPath;
    publishing.log = options.log;
    publishing.stopRequested = [&host] { return host.stopRequested(); };
    publishing.progress = [&](const QString& name, int number, int count) {
        (void)number;
        (void)count;
        host.setStatusText(quotedStatus(name));
        host.processEvents();
    };
    const bool sftp = UsesSftp(settings);
    // The bar follows the files in place, which several sessions finish in any order.
    publishing.transferred = [&](const PublishProgress& progress) {
        if (progress.done <= maximum) { // the newest and the linked page are not counted
            host.setProgress(progress.done, maximum);
        }
        if (options.progress) {
            options.progress(progress);
        }
    };
    publishing.sessions = settings.FTPConnections;
    if (!sftp) {
        publishing.moreSessions = FtpSessionsLike(client.settings());
    }
    publishing.conversationLog = client.settings().conversationLog;
    publishing.notice = client.settings().notice;
    QString passwordError;
    if (!(sftp ? CheckSftpSettings(settings, &passwordError) : CheckFtpPasswords(settings, &passwordError))) {
        host.showMessage(warningTitle,
                         (sftp ? QStringLiteral("The SFTP") : QStringLiteral("The FTP")) +
                             QStringLiteral(" connection could not be established due to the following error: "
                                            "\r\n\r\n") +
                             passwordError,
                         MessageIcon::Warning, MessageButtons::Ok);
        return false;
    }
    FtpRemoteFolder ftpFolder(client);
    SftpClient sftpClient;
    SftpRemoteFolder sftpFolder(sftpClient);
    if (sftp) {
        ApplySftpSettings(settings, sftpClient.settings());
        CarryConnectionOptions(client.settings(), sftpClient.settings());
        sftpClient.settings().askPassphrase = options.askPassphrase;
        publishing.moreSessions = SftpSessionsLike(sftpClient.settings());
    }
    Publisher publisher(sftp ? static_cast<RemoteFolder&>(sftpFolder) : ftpFolder, publishing);
    const bool sent = publisher.open(RemoteDirectory(settings.FTPDirectory)) && publisher.send(files);
    if (sent) {
        publisher.removeWithdrawn(withdrawn);
    }
    const bool closed = publisher.close();
    if (options.counts) {
        *options.counts = {publisher.sentCount(), publisher.unchangedCount(), int(publisher.failures().size())};
    }
    if (options.log && sent) {
        options.log(QStringLiteral("Uploaded %1 file(s); %2 unchanged.")
                        .arg(publisher.sentCount())
                        .arg(publisher.unchangedCount()));
    }
    if (sent && closed) {
        return true;
    }
    if (sent) {
        // Every file is on the server; only what decides "changed" next time was lost.
        host.showMessage(warningTitle,
                         QStringLiteral("The files were uploaded, but the record of what was uploaded could not be "
                                        "saved, so the next upload sends every page again: \r\n\r\n") +
                             publisher.errorString().replace(QLatin1Char('\n'), QStringLiteral("\r\n")),
                         MessageIcon::Warning, MessageButtons::Ok);
        return true;
    }
    host.showMessage(warningTitle,
                     (sftp ? QStringLiteral("The SFTP") : QStringLiteral("The FTP")) +
                         QStringLiteral(" connection could not be established due to the following error: \r\n\r\n") +
                         publisher.errorString().replace(QLatin1Char('\n'), QStringLiteral("\r\n")),
                     MessageIcon::Warning, MessageButtons::Ok);
    return sent;
}
