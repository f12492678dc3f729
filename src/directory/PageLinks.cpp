#include "PageLinks.h"

#include "CodePage.h"
#include "DirectoryListEntry.h"
#include "TextFile.h"
#include "TextHelpers.h"

#include <algorithm>

namespace {
constexpr QByteArrayView LinksAnchor("<a name=\"QRLLinks\"></a>");

bool startsWithByteOrderMark(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}
} // namespace

PageLinksBlocks::PageLinksBlocks(const QStringList& paths) : m_paths(paths)
{
    m_itemStart.reserve(paths.size() + 1);
    // Only a size guess that saves reallocations; longer names simply make the array grow.
    m_linked.reserve(paths.size() * 48);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        m_itemStart.append(m_linked.size());
        m_linked += "<a href=\"" + CodePage::encode(TextHelpers::fileNameOf(paths.at(i))) + "\">[" +
                    QByteArray::number(i + 1) + "]</a> ";
    }
    // The closing offset lets the last page find the end of its own item in the same way as the
    // others.
    m_itemStart.append(m_linked.size());
}

QByteArray PageLinksBlocks::block(int position) const
{
    // A position outside the list is allowed and gives a row in which every page is linked. For
    // three pages and position 1, before holds the linked [1], ownItem is the plain [2] and after
    // holds the linked [3].
    const bool own = position >= 0 && position < m_paths.size();
    const QByteArray ownItem = own ? '[' + QByteArray::number(position + 1) + "] " : QByteArray();
    QByteArrayView before(m_linked);
    QByteArrayView after;
    if (own) {
        before = QByteArrayView(m_linked).first(m_itemStart[position]);
        after = QByteArrayView(m_linked).sliced(m_itemStart[position + 1]);
    }
    QByteArray out;
    // The 7 covers the opening and closing paragraph tags.
    out.reserve(LinksAnchor.size() + 7 + before.size() + ownItem.size() + after.size());
    out += LinksAnchor;
    out += "<p>";
    out += before;
    out += ownItem;
    out += after;
    // Every item ends with a space, but an empty list has no item, and chopping then would damage
    // the opening tag.
    if (!m_paths.isEmpty()) {
        out.chop(1); // the space after the last item
    }
    out += "</p>";
    return out;
}

QByteArray PageLinksBlock(int position, const QStringList& paths)
{
    return PageLinksBlocks(paths).block(position);
}

QByteArray WithPageLinks(const QByteArray& pageText, const QByteArray& block)
{
    // Places found in the upper-case copy are used on pageText, so upperAscii must keep every byte
    // at its position.
    const QByteArray upper = TextHelpers::upperAscii(pageText);
    const QByteArray upperLinks = TextHelpers::upperAscii(LinksAnchor);
    const QByteArray upperEnd = TextHelpers::upperAscii(PageEndAnchor);

    QByteArray text = pageText;
    QByteArray searchable = upper;
    const qsizetype oldBlock = upper.indexOf(upperLinks);
    if (oldBlock >= 0) {
        qsizetype oldEnd = upper.indexOf(upperEnd, oldBlock + upperLinks.size());
        if (oldEnd < 0 && upper.indexOf(upperEnd) < 0) {
            // A page without the QRLDP anchor carries its block at the start; the block ends with the
            // first "</p>" after its anchor. Without removing it a rerun would add a second block.
            const qsizetype close = upper.indexOf("</P>", oldBlock + upperLinks.size());
            oldEnd = close >= 0 ? close + 4 : -1;
        }
        if (oldEnd >= 0) {
            text.remove(oldBlock, oldEnd - oldBlock);
            // Cut in step with text, so that the split position found in searchable also fits
            // text.
            searchable.remove(oldBlock, oldEnd - oldBlock);
        }
    }
    // Without the anchor indexOf gives -1, which becomes 0, the start of the page.
    const qsizetype split = std::max<qsizetype>(searchable.indexOf(upperEnd), 0);
    return text.insert(split, block);
}

QByteArray LinkedPageBytes(const QByteArray& pageText, bool asUtf16, const QByteArray& block)
{
    const QByteArray written = TextFile::encodeForFile(pageText, asUtf16);
    // 8-bit text whose first two bytes look like a byte-order mark would be taken for UTF-16 once
    // read from a file, so it goes through decode below to get the same result here.
    if (!asUtf16 && !startsWithByteOrderMark(written)) {
        // Read back, an 8-bit page is the same bytes: its breaks are CR LF already and it holds no NUL.
        return TextFile::normalized(WithPageLinks(written, block));
    }
    const TextFile::Decoded decoded = TextFile::decode(written);
    return TextFile::encodeForFile(WithPageLinks(TextFile::normalizeLineBreaks(decoded.text), block), decoded.wasUtf16);
}

bool WritePageLinks(const QString& pagePath, const QByteArray& block, QString* error)
{
    TextFile::Decoded decoded;
    if (!TextFile::read(pagePath, &decoded, error)) {
        return false;
    }
    const QByteArray text = WithPageLinks(TextFile::normalizeLineBreaks(decoded.text), block);
    return TextFile::write(pagePath, text, decoded.wasUtf16, error, TextFile::WriteMode::InPlaceIfChanged);
}

bool WritePageLinks(const QString& pagePath, int position, const QStringList& paths, QString* error)
{
    return WritePageLinks(pagePath, PageLinksBlock(position, paths), error);
}
