/*
 * Ends a build by gathering the pages worth listing and then writing the sitemap, robots.txt and
 * the Atom feed, in that order. WriteSiteFiles normalizes the site address once and hands the
 * result to each step. A blank or unusable address ends the work with success, while a failed
 * write returns false and skips the steps after it. The sitemap left by an earlier run is also
 * input, so its page names are read before it is replaced. Paths join state.SiteFilePaths as each
 * step succeeds.
 */
#include "SiteFiles.h"

#include "AtomFeed.h"
#include "CodePage.h"
#include "Disk.h"
#include "SiteAddress.h"
#include "Sitemap.h"
#include "TextFile.h"
#include "TextHelpers.h"

#include <QSet>

namespace {

// A file's modification time as QFileInfo::lastModified() gives it: to the millisecond.
QDateTime modifiedTimeOf(const FileLook& look)
{
    // The integer division drops what is below a millisecond: 1,999,999 ns becomes 1 ms.
    return QDateTime::fromMSecsSinceEpoch(look.modifiedNs / 1000000, Qt::UTC);
}

void warnAboutSiteFiles(RunHost& host, const QString& text)
{
    host.showMessage(QStringLiteral("Warning"), text, MessageIcon::Warning, MessageButtons::Ok);
}

// The pages the sitemap lists: the linked page, the directory pages, this build's article pages, then
// the pages of the earlier sitemap that are still in the output folder. Pages not written are left out.
QList<SitemapPage> sitemapPages(const Project& project, const RunState& state, const QString& siteAddress)
{
    const QString prefix = TextHelpers::WithTrailingSeparator(state.OutputFolder);
    QStringList names;
    if (project.settings.chkLinkToAD) {
        names.append(TextHelpers::fileNameOf(project.settings.LinkToAD));
    }
    for (const QStringList* paths : {&state.DirectoryPagePaths, &state.ArticlePagePaths}) {
        for (const QString& path : *paths) {
            names.append(TextHelpers::fileNameOf(path));
        }
    }
    // Reads the sitemap still on disk, so this must happen before WriteSitemap replaces it;
    // afterwards the pages of earlier builds could no longer be found.
    names.append(ReadSitemapPages(state.OutputFolder, siteAddress));

    QList<SitemapPage> pages;
    QSet<QString> seen;
    for (const QString& name : names) {
        // The first file found under a name fixes its place in the list. Later mentions, such as
        // an article of this build that the earlier sitemap already held, add nothing.
        if (name.isEmpty() || seen.contains(name)) {
            continue;
        }
        const FileLook file = Disk::current().look(prefix + name, Disk::Links::Followed);
        if (!file.isFile()) {
            continue;
        }
        seen.insert(name);
        pages.append({name, modifiedTimeOf(file)});
    }
    return pages;
}

// The articles recorded last, newest first; a new entry's time is when its page was written.
QList<FeedEntry> recentEntries(const RunState& state, const QString& siteAddress, qsizetype maxEntries)
{
    QList<FeedEntry> entries;
    // Counts down from the last path until the limit is reached: with 30 paths and a limit of 10,
    // indexes 29 to 20 are used.
    for (qsizetype i = state.ArticlePagePaths.size() - 1; i >= 0 && entries.size() < maxEntries; --i) {
        const QString& path = state.ArticlePagePaths[i];
        const FileLook page = Disk::current().look(path, Disk::Links::Followed);
        FeedEntry entry;
        // Headlines and descriptions are matched to pages by index. With value(), an index that
        // has no text gives an empty one instead of reading out of range.
        entry.title = CodePage::decode(state.ArticleHeadlines.value(i)).trimmed();
        entry.summary = CodePage::decode(state.ArticleDescriptions.value(i)).trimmed();
        entry.link = SiteAddress::pageAddress(siteAddress, TextHelpers::fileNameOf(path));
        entry.published = page.exists() ? modifiedTimeOf(page) : QDateTime::currentDateTime();
        entries.append(entry);
    }
    return entries;
}

bool writeFeed(const Project& project, RunState& state, RunHost& host, const QString& siteAddress, QString* error)
{
    const ProjectSettings& s = project.settings;
    const QString path = TextHelpers::WithTrailingSeparator(state.OutputFolder) + FeedFileName;
    QList<FeedEntry> previous;
    QString readError;
    // The failure goes into readError rather than *error, because it is only shown as a warning
    // and the feed is still written.
    if (!ReadFeedEntries(path, &previous, &readError)) {
        // A damaged feed is replaced; only the first publication times of its entries are lost.
        warnAboutSiteFiles(host, readError + QStringLiteral("\n\nIt is written anew."));
    }
    // Entries under another address (the site address was changed) would list articles twice.
    previous.removeIf([&](const FeedEntry& entry) { return !entry.link.startsWith(siteAddress); });
    // Zero or a negative setting becomes 1. The same limit bounds the new entries gathered and the
    // merged feed.
    const qsizetype maxEntries = qMax(1, s.FeedEntries);
    const QList<FeedEntry> entries =
        MergeFeedEntries(previous, recentEntries(state, siteAddress, maxEntries), maxEntries);

    FeedHeader header;
    header.siteAddress = siteAddress;
    header.selfAddress = SiteAddress::pageAddress(siteAddress, FeedFileName);
    header.title = s.ArticleDirectoryName.trimmed().isEmpty() ? siteAddress : s.ArticleDirectoryName.trimmed();
    header.subtitle = s.MetaDescription.trimmed();
    if (!TextFile::writeBytes(path, AtomFeedDocument(header, entries), error, TextFile::WriteMode::Atomic)) {
        return false;
    }
    state.SiteFilePaths.append(path);
    return true;
}

} // namespace

bool WriteSiteFiles(Project& project, RunState& state, RunHost& host, QString* error)
{
    if (project.settings.SiteAddress.trimmed().isEmpty()) {
        return true;
    }
    QString problem;
    const QString siteAddress = SiteAddress::normalized(project.settings.SiteAddress, &problem);
    // Returning true here keeps a wrong address from failing a build whose pages are already
    // written.
    if (siteAddress.isEmpty()) {
        warnAboutSiteFiles(host, problem);
        return true;
    }
    host.setStatusText(QStringLiteral("Writing the sitemap and the feed..."));
    QStringList written;
    // The page list is an argument, so it is complete, earlier sitemap included, before
    // WriteSitemap starts to overwrite anything.
    if (!WriteSitemap(state.OutputFolder, siteAddress, sitemapPages(project, state, siteAddress), &written, error,
                      &state.WithdrawnSiteFiles)) {
        return false;
    }
    state.SiteFilePaths.append(written);
    QString robots;
    if (!WriteRobotsSitemapLine(state.OutputFolder, siteAddress, &robots, error)) {
        return false;
    }
    // The path stays empty when no robots.txt was written, which is not an error.
    if (!robots.isEmpty()) {
        state.SiteFilePaths.append(robots);
    }
    return writeFeed(project, state, host, siteAddress, error);
}
