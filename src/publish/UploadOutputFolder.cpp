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

// What the build reads rather than writes: the project files (this one and others kept beside it), the
// templates and the listed articles, when they sit in the output folder. None of them is part of the
// site, and a project file holds the server's log-in.
bool isBuildInput(const Project& project, const QString& path)
{
    if (path.endsWith(QLatin1String(".prj"), Qt::CaseInsensitive)) {
        return true;
    }
    const ProjectSettings& s = project.settings;
    const auto same = [&path](const QString& other) {
        return !other.isEmpty() && TextHelpers::pathsEqual(QDir::cleanPath(QDir(other).absolutePath()), path);
    };
    if (same(project.ProjectPath) || same(s.HTMLTemplate) || same(s.DirectoryTemplate)) {
        return true;
    }
    return std::any_of(project.FilesListBox.begin(), project.FilesListBox.end(), same);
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
        if (isTemporaryFile(name) || !disk.look(prefix + name, Disk::Links::Followed).isFile() ||
            isBuildInput(project, QDir::cleanPath(QDir(prefix + name).absolutePath()))) {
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
    // As a build refuses to start without one: an empty setting would name the data folder itself,
    // whose Schedule.ini, Errors.txt and project files are no site to publish.
    if (project.settings.TargetDirectory.trimmed().isEmpty()) {
        host.showMessage(QStringLiteral("Warning"),
                         QStringLiteral("The output folder is empty! Please check to make sure that you entered a "
                                        "correct output folder."),
                         MessageIcon::Warning, MessageButtons::Ok);
        return false;
    }
    const OutputFolder output = resolveOutputFolder(project.settings.TargetDirectory, dataFolder(), false);
    if (folder) {
        *folder = output.path;
    }
    if (TextHelpers::pathsEqual(QDir::cleanPath(QDir(output.path).absolutePath()),
                                QDir::cleanPath(QDir(dataFolder()).absolutePath()))) {
        host.showMessage(QStringLiteral("Warning"),
                         QStringLiteral("The output folder %1 is the program's data folder, which holds no site: "
                                        "nothing was uploaded. Please set the output folder and build the site.")
                             .arg(QDir::toNativeSeparators(output.path)),
                         MessageIcon::Warning, MessageButtons::Ok);
        return false;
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
