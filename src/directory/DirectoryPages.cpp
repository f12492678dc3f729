#include "DirectoryPages.h"

#include "CodePage.h"
#include "DirectoryListEntry.h"
#include "DirectoryNaming.h"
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
    DirectoryPageWriter(Project& project, RunState& state, RunHost& host, const DirectoryBuild& build)
        : m_project(project), m_state(state), m_host(host), m_build(build),
          m_perPage(ProjectSettings::clampNrArticles(project.settings.NrArticles)),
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
    return m_state.ScheduleOnly ||
           TextFile::write(path, m_build.pageTemplate.page(list), m_build.pageTemplate.isUtf16(), error);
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

} // namespace

bool BuildDirectoryPages(Project& project, RunState& state, RunHost& host, QString* error, DirectoryBuild* build)
{
    DirectoryBuild local;
    DirectoryBuild& b = build ? *build : local;
    project.FirstHeadlines.clear();
    state.Pending += state.RecordedCount;
    b.dirName = takeDirectoryName(project.settings, state);
    b.firstPageNumber = state.PageNumber;
    if (!b.pageTemplate.load(project.settings.ArticleTemplate, CodePage::encode(project.settings.MetaDescription),
                             CodePage::encode(b.dirName), error)) {
        return false;
    }

    DirectoryPageWriter writer(project, state, host, b);
    bool written = true;
    do {
        written = writer.writeNextPage(error);
    } while (written && state.Pending > 0);
    writer.removeListedEntries();
    return written;
}
