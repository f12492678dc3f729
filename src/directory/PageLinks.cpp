#include "PageLinks.h"

#include "CodePage.h"
#include "DirectoryListEntry.h"
#include "TextFile.h"
#include "TextHelpers.h"

#include <algorithm>

namespace {
constexpr QByteArrayView LinksAnchor("<a name=\"QRLLinks\"></a>");
} // namespace

QByteArray PageLinksBlock(int position, const QStringList& paths)
{
    QByteArray block;
    block.reserve(LinksAnchor.size() + 8 + paths.size() * 48);
    block += LinksAnchor;
    block += "<p>";
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QByteArray number = QByteArray::number(i + 1);
        if (i == position) {
            block += '[' + number + "] ";
        } else {
            block += "<a href=\"" + CodePage::encode(TextHelpers::fileNameOf(paths.at(i))) + "\">[" + number + "]</a> ";
        }
    }
    if (!paths.isEmpty()) {
        block.chop(1);
    }
    block += "</p>";
    return block;
}

QByteArray WithPageLinks(const QByteArray& pageText, const QByteArray& block)
{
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
            searchable.remove(oldBlock, oldEnd - oldBlock);
        }
    }
    const qsizetype split = std::max<qsizetype>(searchable.indexOf(upperEnd), 0);
    return text.insert(split, block);
}

bool WritePageLinks(const QString& pagePath, int position, const QStringList& paths, QString* error)
{
    TextFile::Decoded decoded;
    if (!TextFile::read(pagePath, &decoded, error)) {
        return false;
    }
    const QByteArray text = WithPageLinks(TextFile::normalizeLineBreaks(decoded.text), PageLinksBlock(position, paths));
    return TextFile::write(pagePath, text, decoded.wasUtf16, error);
}
