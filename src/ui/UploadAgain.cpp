#include "UploadAgain.h"

#include "CodePage.h"
#include "Disk.h"
#include "FtpClient.h"
#include "TextHelpers.h"
#include "UploadAfterBuild.h"

#include <algorithm>

namespace {

bool isSiteFile(const QString& name)
{
    return (name.startsWith(QLatin1String("sitemap")) && name.endsWith(QLatin1String(".xml"))) ||
           name == QLatin1String("feed.xml") || name == QLatin1String("robots.txt");
}

} // namespace

// The folder's pages are sent as a build's article pages, then the newest page, the linked page and
// the sitemaps and feed, in the order of an upload after a build, by UploadBuild.
bool uploadOutputFolderAgain(const Project& project, RunHost& host, const UploadBuildOptions& options)
{
    RunState state;
    state.OutputFolder = project.settings.TargetDirectory;
    QStringList names;
    if (!Disk::current().list(state.OutputFolder, &names)) {
        host.showMessage(QStringLiteral("Warning"),
                         QStringLiteral("The output folder ") + state.OutputFolder +
                             QStringLiteral(" cannot be read, so nothing was uploaded."),
                         MessageIcon::Warning, MessageButtons::Ok);
        return false;
    }
    std::sort(names.begin(), names.end());
    const QString prefix = TextHelpers::WithTrailingSeparator(state.OutputFolder);
    const QString newest = CodePage::decode(project.LatestPageName);
    const QString linked =
        project.settings.chkLinkToAD ? TextHelpers::fileNameOf(project.settings.LinkToAD) : QString();
    for (const QString& name : std::as_const(names)) {
        if (!Disk::current().look(prefix + name, Disk::Links::Followed).isFile()) {
            continue;
        }
        if (isSiteFile(name)) {
            state.SiteFilePaths.append(prefix + name);
        } else if (name.endsWith(project.settings.FileExtension, Qt::CaseInsensitive) && name != newest &&
                   name != linked) {
            state.ArticlePagePaths.append(prefix + name); // UploadBuild adds the newest and the linked page
        }
    }
    FtpClient client;
    return UploadBuild(project, state, host, client, options);
}
