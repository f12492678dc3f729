/*
 * Builds list entries as HTML and gets their text back by searching for the same three markers.
 * The two directions must stay in step: an entry written with other markers is not found, or
 * yields empty text.
 */
#include "DirectoryListEntry.h"

namespace {
constexpr QByteArrayView EntryStart("<p><a href=\"");
constexpr QByteArrayView TextStart("\">");
constexpr QByteArrayView TextEnd("</a>");
} // namespace

QByteArray ListEntry(const QByteArray& fileName, const QByteArray& text, const QByteArray& description)
{
    QByteArray entry;
    // The 16 covers the 14 characters of the remaining tags.
    entry.reserve(EntryStart.size() + fileName.size() + text.size() + description.size() + 16);
    entry += EntryStart;
    entry += fileName;
    entry += TextStart;
    entry += text;
    entry += TextEnd;
    if (!description.isEmpty()) {
        entry += "<br>";
        entry += description;
    }
    entry += "</p>";
    return entry;
}

qsizetype FindListEntry(const QByteArray& pageText, qsizetype from)
{
    return pageText.indexOf(EntryStart, from);
}

QByteArray ListEntryTextAt(const QByteArray& pageText, qsizetype at)
{
    // A -1 from FindListEntry ends here as empty text; the sign is tested first because sliced
    // needs a position within the page.
    if (at < 0 || !QByteArrayView(pageText).sliced(at).startsWith(EntryStart)) {
        return {};
    }
    const qsizetype hrefEnd = pageText.indexOf(TextStart, at + EntryStart.size());
    if (hrefEnd < 0) {
        return {};
    }
    const qsizetype textStart = hrefEnd + TextStart.size();
    const qsizetype textEnd = pageText.indexOf(TextEnd, textStart);
    if (textEnd < 0) {
        return {};
    }
    return pageText.mid(textStart, textEnd - textStart);
}
