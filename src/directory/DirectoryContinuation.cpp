#include "DirectoryContinuation.h"

#include "DirectoryListEntry.h"
#include "DirectoryNaming.h"
#include "TextFile.h"
#include "TextHelpers.h"

#include <QFileInfo>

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

void IncludeEarlierDirectoryPages(Project& project, RunState& state, const DirectoryBuild& build)
{
    const qint64 first = project.settings.StartIndex;
    const qint64 last = qint64(build.firstPageNumber) - 1;
    if (last < first || last - first >= MaxEarlierPages) {
        return;
    }
    QByteArray textBeforeList;
    const bool haveTextBeforeList = build.pageTemplate.textBeforeList(&textBeforeList);

    const QString folder = TextHelpers::WithTrailingSeparator(state.OutputFolder);
    QStringList paths;
    QByteArrayList headlines;
    for (qint64 number = first; number <= last; ++number) {
        const QString path = folder + DirectoryPageFileName(build.dirName, int(number), project.settings.FileExtension);
        if (!QFileInfo(path).isFile()) {
            continue;
        }
        QByteArray headline;
        TextFile::Decoded decoded;
        // A page that cannot be read only loses its headline here; the links step reports it.
        if (TextFile::read(path, &decoded, nullptr)) {
            headline = FirstHeadlineOfPage(TextFile::normalizeLineBreaks(decoded.text),
                                           haveTextBeforeList ? &textBeforeList : nullptr);
        }
        paths.append(path);
        headlines.append(headline);
    }
    state.DirectoryPagePaths = paths + state.DirectoryPagePaths;
    project.FirstHeadlines = headlines + project.FirstHeadlines;
}
