#include "DirectoryPages.h"

#include "CodePage.h"
#include "DirectoryNaming.h"
#include "TextFile.h"
#include "TextHelpers.h"

#include <algorithm>

namespace {

constexpr QByteArrayView PageEndAnchor("<a name=\"QRLDP\"></a>");

void appendListEntry(QByteArray& list, const QByteArray& fileName, const QByteArray& headline,
                     const QByteArray& description, bool withDescription)
{
    list += "<p><a href=\"";
    list += fileName;
    list += "\">";
    list += headline;
    list += "</a>";
    if (withDescription && !description.isEmpty()) {
        list += "<br>";
        list += description;
    }
    list += "</p>";
}

} // namespace

bool BuildDirectoryPages(Project& project, RunState& state, RunHost& host, QString* error, DirectoryBuild* build)
{
    const ProjectSettings& settings = project.settings;
    ContinuationState& c = project.continuation;
    const int perPage = ProjectSettings::clampNrArticles(settings.NrArticles);

    project.FirstHeadlines.clear();
    state.Pending += state.RecordedCount;

    QString dirName = DirectoryNameFromSetting(settings.ArticleDirectoryName);
    if (!state.PendingName.isEmpty()) {
        dirName = state.PendingName;
        state.PendingName.clear();
    }

    DirectoryBuild local;
    DirectoryBuild& b = build ? *build : local;
    b.dirName = dirName;
    b.firstPageNumber = state.PageNumber;
    if (!b.pageTemplate.load(settings.ArticleTemplate, CodePage::encode(settings.MetaDescription),
                             CodePage::encode(dirName), error)) {
        return false;
    }

    // Entries are taken by index from the front of the lists; the consumed prefix is removed once at
    // the end, so a run over many entries stays linear.
    qsizetype consumed = 0;
    const auto commitConsumed = [&] {
        c.HeadlineList.remove(0, std::min(consumed, c.HeadlineList.size()));
        c.FileNameList.remove(0, std::min(consumed, c.FileNameList.size()));
        c.DescriptionList.remove(0, std::min(consumed, c.DescriptionList.size()));
        consumed = 0;
    };
    const auto entryAt = [](const QByteArrayList& list, qsizetype i) {
        return i < list.size() ? list.at(i) : QByteArray();
    };

    const QString folder = TextHelpers::WithTrailingSeparator(state.OutputFolder);
    QByteArray list;
    do {
        const bool fullPage = state.Pending >= perPage;
        if (!fullPage) {
            c.LHeadline = dirName;
            c.LIndex = state.PageNumber;
        }

        const int entries = fullPage ? perPage : state.Pending;
        list.clear();
        QByteArray firstHeadline;
        for (int i = 0; i < entries; ++i) {
            const qsizetype at = consumed + i;
            const QByteArray headline = entryAt(c.HeadlineList, at);
            const QByteArray fileName = entryAt(c.FileNameList, at);
            if (i == 0) {
                firstHeadline = headline;
            }
            appendListEntry(list, fileName, headline, entryAt(c.DescriptionList, at), settings.chkIncludeDescription);
            if (fullPage) {
                list += "\r\n";
                project.LatestPageName = fileName;
            }
        }
        if (fullPage) {
            consumed += entries;
        } else if (!c.FileNameList.isEmpty()) {
            project.LatestPageName = c.FileNameList.constLast();
        }
        state.Pending -= entries;
        list += PageEndAnchor;

        const QString fileName = DirectoryPageFileName(dirName, state.PageNumber, settings.FileExtension);
        host.setStatusText(QStringLiteral("Saving article directory \"") + fileName + QStringLiteral("\"..."));
        const QString path = folder + fileName;
        state.DirectoryPagePaths.append(path);
        state.LastDirectoryPageName = fileName;
        if (!state.ScheduleOnly && !TextFile::write(path, b.pageTemplate.page(list), b.pageTemplate.isUtf16(), error)) {
            commitConsumed();
            return false;
        }

        ++state.PageNumber;
        project.FirstHeadlines.append(firstHeadline);

        if (fullPage && state.Pending == 0) {
            // The last page is exactly full: the next build goes on with a new page after it, and no
            // entry is left behind that would be listed again or paired with another headline.
            c.LHeadline = dirName;
            c.LIndex = state.PageNumber;
        }
    } while (state.Pending > 0);

    commitConsumed();
    return true;
}
