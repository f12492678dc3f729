#include "DirectoryContinuation.h"

#include "DirectoryListEntry.h"
#include "DirectoryNaming.h"
#include "Disk.h"
#include "TextFile.h"
#include "TextHelpers.h"

namespace {

// A page number gap larger than this is not a directory anyone built; it is not walked.
constexpr qint64 MaxEarlierPages = 1000000;

} // namespace

QByteArray FirstHeadlineOfPage(const QByteArray& pageText, const QByteArray* textBeforeList)
{
    if (textBeforeList) {
        // The page was written with every line break made CR LF; the template text in front of the
        // list is compared in the same form. normalizeLineBreaks ends the text with a break, which
        // belongs to the list's line unless the text itself ended with one.
        QByteArray before = TextFile::normalizeLineBreaks(*textBeforeList);
        const bool endsWithBreak =
            !textBeforeList->isEmpty() && (textBeforeList->endsWith('\n') || textBeforeList->endsWith('\r') ||
                                           textBeforeList->endsWith('\v') || textBeforeList->endsWith('\f'));
        if (!endsWithBreak) {
            before.chop(2);
        }
        if (pageText.startsWith(before)) {
            return ListEntryTextAt(pageText, before.size());
        }
    }
    // The template or the description changed since the page was written.
    return ListEntryTextAt(pageText, FindListEntry(pageText));
}

namespace {

// The first headlines the next build needs: those of the earlier pages this run went on from (as kept,
// or as read back from the pages now), and those of this run's full pages (every page before the one
// the next build continues, LIndex).
void keepPageFirstHeadlines(Project& project, const DirectoryBuild& build, const QMap<int, QByteArray>& earlier)
{
    ContinuationState& c = project.continuation;
    QMap<int, QByteArray> kept;
    for (auto it = c.PageFirstHeadlines.cbegin(); it != c.PageFirstHeadlines.cend(); ++it) {
        if (it.key() >= project.settings.StartIndex && it.key() < build.firstPageNumber) {
            kept.insert(it.key(), it.value());
        }
    }
    kept.insert(earlier);
    for (qsizetype i = 0; i < project.FirstHeadlines.size(); ++i) {
        const qint64 number = qint64(build.firstPageNumber) + i;
        if (number < c.LIndex) {
            kept.insert(int(number), project.FirstHeadlines[i]);
        }
    }
    c.PageFirstHeadlines = kept;
}

// The first headline of an earlier page: as kept in the project, or (for a project saved before the
// project kept them) read back out of the page.
QByteArray earlierFirstHeadline(const Project& project, int number, const QString& path,
                                const QByteArray* textBeforeList)
{
    const auto kept = project.continuation.PageFirstHeadlines.constFind(number);
    if (kept != project.continuation.PageFirstHeadlines.cend()) {
        return *kept;
    }
    TextFile::Decoded decoded;
    // A page that cannot be read only loses its headline here; the links step reports it.
    if (!TextFile::read(path, &decoded, nullptr)) {
        return QByteArray();
    }
    return FirstHeadlineOfPage(TextFile::normalizeLineBreaks(decoded.text), textBeforeList);
}

} // namespace

EarlierDirectoryPages FindEarlierDirectoryPages(const Project& project, const RunState& state,
                                                const DirectoryBuild& build)
{
    EarlierDirectoryPages found;
    const qint64 first = project.settings.StartIndex;
    const qint64 last = qint64(build.firstPageNumber) - 1;
    if (last < first || last - first >= MaxEarlierPages) {
        return found;
    }
    QByteArray textBeforeList;
    const bool haveTextBeforeList = build.pageTemplate.textBeforeList(&textBeforeList);

    const QString folder = TextHelpers::WithTrailingSeparator(state.OutputFolder);
    for (qint64 number = first; number <= last; ++number) {
        const QString path = folder + DirectoryPageFileName(build.dirName, int(number), project.settings.FileExtension);
        if (!Disk::current().look(path, Disk::Links::Followed).isFile()) {
            continue;
        }
        found.paths.append(path);
        found.headlines.append(
            earlierFirstHeadline(project, int(number), path, haveTextBeforeList ? &textBeforeList : nullptr));
        found.byNumber.insert(int(number), found.headlines.constLast());
    }
    return found;
}

void IncludeEarlierDirectoryPages(Project& project, RunState& state, const DirectoryBuild& build,
                                  const EarlierDirectoryPages& earlier)
{
    keepPageFirstHeadlines(project, build, earlier.byNumber);
    state.DirectoryPagePaths = earlier.paths + state.DirectoryPagePaths;
    project.FirstHeadlines = earlier.headlines + project.FirstHeadlines;
}

void IncludeEarlierDirectoryPages(Project& project, RunState& state, const DirectoryBuild& build)
{
    IncludeEarlierDirectoryPages(project, state, build, FindEarlierDirectoryPages(project, state, build));
}
