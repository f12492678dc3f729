#include "DirectoryPages.h"

#include "CodePage.h"
#include "DirectoryContinuation.h"
#include "DirectoryListEntry.h"
#include "DirectoryNaming.h"
#include "PageLinks.h"
#include "TextFile.h"
#include "TextHelpers.h"

#include <algorithm>

namespace {

// The continued directory keeps its name, whatever the setting says now.
QString takeDirectoryName(const ProjectSettings& settings, RunState& state)
{
    QString dirName = DirectoryNameFromSetting(settings.ArticleDirectoryName);
    if (!state.PendingName.isEmpty()) {
        dirName = state.PendingName;
        state.PendingName.clear();
    }
    return dirName;
}

QByteArray entryAt(const QByteArrayList& list, qsizetype i)
{
    return i < list.size() ? list.at(i) : QByteArray();
}

// Writes the directory pages one after the other. Entries are taken by index from the front of the
// continuation lists; the entries of full pages are removed once at the end, so a run over many
// entries stays linear.
class DirectoryPageWriter
{
public:
    // With links, every page is written once, with its links block: this run's first page has the
    // block at firstLinkPosition, the next one the block after it.
    DirectoryPageWriter(Project& project, RunState& state, RunHost& host, const DirectoryBuild& build,
                        const PageLinksBlocks* links, int firstLinkPosition)
        : m_project(project), m_state(state), m_host(host), m_build(build), m_links(links),
          m_linkPosition(firstLinkPosition), m_perPage(ProjectSettings::clampNrArticles(project.settings.NrArticles)),
          m_folder(TextHelpers::WithTrailingSeparator(state.OutputFolder))
    {
    }

    bool writeNextPage(QString* error);
    void removeListedEntries();

private:
    QByteArray listOfEntries(int entries, bool fullPage, QByteArray* firstHeadline);
    bool savePage(const QByteArray& list, QString* error);
    void continueOnPage(int pageNumber);

    Project& m_project;
    RunState& m_state;
    RunHost& m_host;
    const DirectoryBuild& m_build;
    const PageLinksBlocks* m_links;
    int m_linkPosition;
    const int m_perPage;
    const QString m_folder;
    qsizetype m_consumed = 0; // entries of full pages, from the front of the lists
};

// A page takes up to m_perPage pending entries. A page that is not full is where the next build
// goes on, so its entries stay in the lists.
bool DirectoryPageWriter::writeNextPage(QString* error)
{
    const bool fullPage = m_state.Pending >= m_perPage;
    if (!fullPage) {
        continueOnPage(m_state.PageNumber);
    }
    const int entries = fullPage ? m_perPage : m_state.Pending;
    QByteArray firstHeadline;
    const QByteArray list = listOfEntries(entries, fullPage, &firstHeadline);
    m_state.Pending -= entries;
    if (!savePage(list, error)) {
        return false;
    }
    ++m_state.PageNumber;
    m_project.FirstHeadlines.append(firstHeadline);

    if (fullPage && m_state.Pending == 0) {
        // The last page is exactly full: the next build goes on with a new page after it, and no
        // entry is left behind that would be listed again or paired with another headline.
        continueOnPage(m_state.PageNumber);
    }
    return true;
}

// Entries of a full page are one to a line; those of the open page stand on one line.
QByteArray DirectoryPageWriter::listOfEntries(int entries, bool fullPage, QByteArray* firstHeadline)
{
    const ContinuationState& c = m_project.continuation;
    const bool withDescription = m_project.settings.chkIncludeDescription;
    QByteArray list;
    for (int i = 0; i < entries; ++i) {
        const qsizetype at = m_consumed + i;
        const QByteArray headline = entryAt(c.HeadlineList, at);
        const QByteArray fileName = entryAt(c.FileNameList, at);
        if (i == 0) {
            *firstHeadline = headline;
        }
        list += ListEntry(fileName, headline, withDescription ? entryAt(c.DescriptionList, at) : QByteArray());
        if (fullPage) {
            list += "\r\n";
            m_project.LatestPageName = fileName;
        }
    }
    if (fullPage) {
        m_consumed += entries;
    } else if (!c.FileNameList.isEmpty()) {
        m_project.LatestPageName = c.FileNameList.constLast();
    }
    list += PageEndAnchor;
    return list;
}

// The page counts as this run's (path and name recorded) also when it is not written: scheduling
// only, or a write that failed.
bool DirectoryPageWriter::savePage(const QByteArray& list, QString* error)
{
    const QString fileName =
        DirectoryPageFileName(m_build.dirName, m_state.PageNumber, m_project.settings.FileExtension);
    m_host.setStatusText(QStringLiteral("Saving article directory \"") + fileName + QStringLiteral("\"..."));
    const QString path = m_folder + fileName;
    m_state.DirectoryPagePaths.append(path);
    m_state.LastDirectoryPageName = fileName;
    if (m_state.ScheduleOnly) {
        return true;
    }
    const QByteArray page = m_build.pageTemplate.page(list);
    if (!m_links) {
        return TextFile::write(path, page, m_build.pageTemplate.isUtf16(), error,
                               TextFile::WriteMode::InPlaceIfChanged);
    }
    const QByteArray block = m_links->block(m_linkPosition++);
    if (!TextFile::writeBytes(path, LinkedPageBytes(page, m_build.pageTemplate.isUtf16(), block), error,
                              TextFile::WriteMode::InPlaceIfChanged)) {
        return false;
    }
    ++m_state.LinkedDirectoryPages;
    return true;
}

void DirectoryPageWriter::continueOnPage(int pageNumber)
{
    m_project.continuation.LHeadline = m_build.dirName;
    m_project.continuation.LIndex = pageNumber;
}

void DirectoryPageWriter::removeListedEntries()
{
    ContinuationState& c = m_project.continuation;
    c.HeadlineList.remove(0, std::min(m_consumed, c.HeadlineList.size()));
    c.FileNameList.remove(0, std::min(m_consumed, c.FileNameList.size()));
    c.DescriptionList.remove(0, std::min(m_consumed, c.DescriptionList.size()));
    m_consumed = 0;
}

// The number of pages the writer makes of the pending entries: the last one may be partly filled,
// and a run with nothing pending still writes its open page.
int directoryPageCount(int pending, int perPage)
{
    return pending <= 0 ? 1 : int((qint64(pending) + perPage - 1) / perPage);
}

// The paths of every page of the directory once this run has written its own: the earlier pages
// found, then this run's.
QStringList allDirectoryPagePaths(const Project& project, const RunState& state, const DirectoryBuild& build,
                                  const QStringList& earlier)
{
    const QString folder = TextHelpers::WithTrailingSeparator(state.OutputFolder);
    const int pages = directoryPageCount(state.Pending, ProjectSettings::clampNrArticles(project.settings.NrArticles));
    QStringList paths = earlier;
    paths.reserve(earlier.size() + pages);
    for (int i = 0; i < pages; ++i) {
        paths.append(folder +
                     DirectoryPageFileName(build.dirName, build.firstPageNumber + i, project.settings.FileExtension));
    }
    return paths;
}

} // namespace

bool BuildDirectoryPages(Project& project, RunState& state, RunHost& host, QString* error, DirectoryBuild* build)
{
    DirectoryBuild local;
    DirectoryBuild& b = build ? *build : local;
    project.FirstHeadlines.clear();
    state.Pending += state.ArticlePagesAdded;
    b.dirName = takeDirectoryName(project.settings, state);
    b.firstPageNumber = state.PageNumber;
    if (!b.pageTemplate.load(project.settings.DirectoryTemplate, CodePage::encode(project.settings.MetaDescription),
                             CodePage::encode(b.dirName), error)) {
        return false;
    }

    // The earlier pages are found before this run's pages are written, so that each of this run's
    // pages is written once, already with the links to all of them. A run that writes no page leaves
    // the links to the links step, which renews whatever pages are there.
    const EarlierDirectoryPages earlier = FindEarlierDirectoryPages(project, state, b);
    const QStringList paths = allDirectoryPagePaths(project, state, b, earlier.paths);
    const bool linked = !state.ScheduleOnly && paths.size() >= 2;
    const PageLinksBlocks links(linked ? paths : QStringList());

    DirectoryPageWriter writer(project, state, host, b, linked ? &links : nullptr, int(earlier.paths.size()));
    bool written = true;
    do {
        written = writer.writeNextPage(error);
    } while (written && state.Pending > 0);
    writer.removeListedEntries();
    if (written) {
        IncludeEarlierDirectoryPages(project, state, b, earlier);
    }
    return written;
}
