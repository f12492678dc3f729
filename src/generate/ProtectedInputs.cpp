/*
 * Guards a build against writing a page over one of the files it reads. The constructor collects
 * the input paths and indexes, by file name, those that lie directly in the output folder; both
 * checks use that index. collisionBeforeWriting works from predicted page names and needs only the
 * index, while collisionAt runs at a page's write and also follows a symbolic link to the file
 * behind it. An empty string means no collision, other text is the message for the user.
 */
#include "ProtectedInputs.h"

#include "DirectoryNaming.h"
#include "Disk.h"
#include "OutputFolder.h"
#include "PageName.h"
#include "TextHelpers.h"

#include <QDir>

namespace {

// Keeps the separator, so a file in the root gives "/" and not an empty string: "notes/a.txt"
// gives "notes/", "/a.txt" gives "/", and a bare "a.txt" gives ".", the current folder. Both kinds
// of slash count, whichever comes last.
QString folderPartOf(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? QStringLiteral(".") : path.left(cut + 1);
}

// Filling m_inOutput and looking names up in it must both go through this key, otherwise equal
// names could miss each other.
QByteArray nameKey(const QString& name)
{
    return TextHelpers::pathKey(name.toUtf8());
}

} // namespace

ProtectedInputs::ProtectedInputs(const Project& project, const QString& outputFolder)
{
    const ProjectSettings& s = project.settings;
    m_inputs = project.FilesListBox;
    for (const QString& path : {s.HTMLTemplate, s.DirectoryTemplate}) {
        if (!path.trimmed().isEmpty()) {
            m_inputs.append(path);
        }
    }
    // An untitled project is left out even if ProjectPath holds something.
    if (!project.Untitled && !project.ProjectPath.isEmpty()) {
        m_inputs.append(project.ProjectPath);
    }
    Disk& disk = Disk::current();
    const QString output = disk.canonicalPath(outputFolder);
    if (output.isEmpty()) {
        return; // not there yet: no input lies in it
    }
    // Remembers the answer for each folder text, so 500 articles from one folder cost one
    // canonicalPath call and not 500.
    QHash<QString, bool> folderIsOutput;
    for (const QString& input : std::as_const(m_inputs)) {
        const QString folder = folderPartOf(input);
        auto known = folderIsOutput.constFind(folder);
        if (known == folderIsOutput.cend()) {
            known = folderIsOutput.insert(folder, TextHelpers::pathsEqual(disk.canonicalPath(folder), output));
        }
        if (*known) {
            // Two inputs with the same name key share one entry, and the later one in m_inputs
            // replaces the earlier.
            m_inOutput.insert(nameKey(TextHelpers::fileNameOf(input)), input);
        }
    }
}

QString ProtectedInputs::message(const QString& pageName, const QString& input)
{
    // Both values go into a single arg call, so a "%2" inside a page name stays as it is and is
    // not taken for the second placeholder.
    return QStringLiteral("The page \"%1\" would be written over %2, which this build reads (an article, a "
                          "template or the project file). Nothing was written. Please choose another output folder "
                          "or another extension for the produced files.")
        .arg(pageName, QDir::toNativeSeparators(input));
}

QString ProtectedInputs::collisionBeforeWriting(const Project& project) const
{
    if (m_inOutput.isEmpty()) {
        return {};
    }
    const ProjectSettings& s = project.settings;
    const auto hit = [this](const QString& pageName) { return m_inOutput.value(nameKey(pageName)); };
    // Article pages, named as the run names them (an article too short for a page leaves the counter
    // where it was: the check at each write catches what that moves).
    int counter = s.Prefix;
    // Replays the naming with a local counter that starts at Prefix; the project is const here and
    // its own Prefix does not move.
    for (const QString& source : project.FilesListBox) {
        ArticleEntry entry;
        entry.SourcePath = source;
        MakePageName(entry, s, counter);
        if (const QString input = hit(entry.PageName); !input.isEmpty()) {
            return message(entry.PageName, input);
        }
    }
    const QString directoryName = DirectoryNameFromSetting(s.ArticleDirectoryName);
    const QString& continued = project.continuation.LHeadline;
    // The check turns round here: rather than predicting every further page name, it asks of each
    // input in the output folder whether its name is one the run could produce. QHash has no fixed
    // order, so with several collisions any one of them may be reported.
    for (auto it = m_inOutput.cbegin(); it != m_inOutput.cend(); ++it) {
        const QString name = TextHelpers::fileNameOf(*it);
        const bool directoryPage =
            !s.DirectoryTemplate.trimmed().isEmpty() &&
            (isDirectoryPageFileName(name, directoryName, s.FileExtension) ||
             (!continued.isEmpty() && isDirectoryPageFileName(name, continued, s.FileExtension)));
        // Compares names first, then whole paths: an input that merely shares its file name with
        // LinkToAD counts, the LinkToAD file itself does not.
        const bool linkedCopy = s.chkLinkToAD && TextHelpers::pathsEqual(name, TextHelpers::fileNameOf(s.LinkToAD)) &&
                                !TextHelpers::pathsEqual(*it, s.LinkToAD);
        // The sitemap, the feed and robots.txt are written only for a site address.
        const bool siteFile = !s.SiteAddress.trimmed().isEmpty() && isSiteFileName(name);
        if (directoryPage || linkedCopy || siteFile) {
            return message(name, *it);
        }
    }
    return {};
}

QString ProtectedInputs::collisionAt(const QString& pageName, const QString& pagePath, const FileLook& pageLook)
{
    if (const QString input = m_inOutput.value(nameKey(pageName)); !input.isEmpty()) {
        return message(pageName, input);
    }
    if (pageLook.kind != FileLook::Kind::Link) {
        return {}; // a page of its own, or a hard link, which the page's rename leaves alone
    }
    Disk& disk = Disk::current();
    // The caller's look stopped at the link itself; this one goes through it. A link that leads to
    // no file, such as a broken one, ends the check.
    const FileLook target = disk.look(pagePath, Disk::Links::Followed);
    if (!target.isFile()) {
        return {};
    }
    // Filled when the first link to a file turns up, then kept for later calls, so a run that
    // meets no such link never looks at each input.
    if (!m_identitiesKnown) {
        for (const QString& input : std::as_const(m_inputs)) {
            const FileLook look = disk.look(input, Disk::Links::Followed);
            if (look.isFile()) {
                m_identities.insert({look.device, look.inode});
            }
        }
        m_identitiesKnown = true;
    }
    if (!m_identities.contains({target.device, target.inode})) {
        return {};
    }
    // The set tells that some input matches but not which, so the inputs are looked at again to
    // find the path for the message.
    for (const QString& input : std::as_const(m_inputs)) {
        const FileLook look = disk.look(input, Disk::Links::Followed);
        if (look.device == target.device && look.inode == target.inode) {
            return message(pageName, input);
        }
    }
    return {};
}
