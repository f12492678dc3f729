#include "UploadOutputFolder.h"

#include "DataFolder.h"
#include "DirectoryNaming.h"
#include "Disk.h"
#include "OutputFolder.h"
#include "SafeSave.h"
#include "TextHelpers.h"

#include <QDir>

#include <algorithm>

namespace {

enum class Group
{
    Page,
    DirectoryPage,
    LinkedPage,
    SiteFile
};

Group groupOf(const Project& project, const QString& name)
{
    const ProjectSettings& s = project.settings;
    if (isSiteFileName(name)) {
        return Group::SiteFile;
    }
    if (s.chkLinkToAD && TextHelpers::pathsEqual(name, TextHelpers::fileNameOf(s.LinkToAD))) {
        return Group::LinkedPage;
    }
    const QString& pending = project.continuation.LHeadline;
    if (isDirectoryPageFileName(name, DirectoryNameFromSetting(s.ArticleDirectoryName), s.FileExtension) ||
        (!pending.isEmpty() && isDirectoryPageFileName(name, pending, s.FileExtension))) {
        return Group::DirectoryPage;
    }
    return Group::Page;
}

// Files of this program's own making that are no part of the site: a save or a page being written
// (or left by a killed run), a page on its way to a server.
bool isTemporaryFile(const QString& name)
{
    return SafeSave::isTemporaryName(name) || name.endsWith(QLatin1String(".quorvel-part")) ||
           name.endsWith(QLatin1String(".quorvel-old"));
}

} // namespace

bool filesOfOutputFolder(const Project& project, const QString& folder, SendWhen when, QList<PublishFile>* files)
{
    Disk& disk = Disk::current();
    QStringList names;
    if (!disk.list(folder, &names)) {
        return false;
    }
    std::sort(names.begin(), names.end());
    const QString prefix = TextHelpers::WithTrailingSeparator(folder);
    QList<PublishFile> groups[4];
    for (const QString& name : std::as_const(names)) {
        if (isTemporaryFile(name) || !disk.look(prefix + name, Disk::Links::Followed).isFile()) {
            continue;
        }
        const int group = int(groupOf(project, name));
        // The group is the stage too: with several sessions, no later group starts before the earlier is in.
        groups[group].append({prefix + name, name, when, group});
    }
    files->clear();
    for (const QList<PublishFile>& group : groups) {
        files->append(group);
    }
    return true;
}

bool UploadOutputFolder(const Project& project, RunHost& host, FtpClient& client, const UploadBuildOptions& options,
                        QString* folder)
{
    const OutputFolder output = resolveOutputFolder(project.settings.TargetDirectory, dataFolder(), false);
    if (folder) {
        *folder = output.path;
    }
    if (!output.warning.isEmpty()) {
        host.showMessage(QStringLiteral("Warning"), output.warning, MessageIcon::Warning, MessageButtons::Ok);
    }
    const bool changedOnly = project.settings.UploadChangedOnly || options.changedOnly;
    QList<PublishFile> files;
    if (!filesOfOutputFolder(project, output.path, changedOnly ? SendWhen::Changed : SendWhen::Always, &files)) {
        host.showMessage(QStringLiteral("Warning"),
                         QStringLiteral("The output folder %1 cannot be read: there is nothing to upload. Please "
                                        "build the site first.")
                             .arg(QDir::toNativeSeparators(output.path)),
                         MessageIcon::Warning, MessageButtons::Ok);
        return false;
    }
    return UploadFiles(project, files, int(files.size()), host, client, options);
}
