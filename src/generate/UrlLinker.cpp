/*
 * Wraps plain web addresses in HTML in link tags, with one function for body HTML and one for
 * rendered Markdown. Both scan once from left to right and copy the text between addresses
 * unchanged: copied marks the first byte not yet written, pos the byte being tested. They differ
 * in how they avoid existing links: the first inspects the bytes just before an address, the
 * second relies on a mask of running text.
 */
#include "UrlLinker.h"

#include "CurlyQuote.h"
#include "HtmlText.h"
#include "TextHelpers.h"

namespace {

// The length test comes first because sliced must not reach past the end of the text.
bool startsWithCaseBlind(QByteArrayView text, qsizetype at, QByteArrayView prefix)
{
    return text.size() - at >= prefix.size() && TextHelpers::equalsCaseBlind(text.sliced(at, prefix.size()), prefix);
}

// Letters a..z compared case-blind, as everywhere else: "<A HREF=" opens a link as "<a href=" does.
bool endsAtWithCaseBlind(QByteArrayView text, qsizetype end, QByteArrayView what)
{
    return end >= what.size() && TextHelpers::equalsCaseBlind(text.sliced(end - what.size(), what.size()), what);
}

// The address at pos is the visible text of a link: the text before it ends with an "<a ...>" tag.
bool isLinkText(QByteArrayView text, qsizetype pos)
{
    if (pos == 0 || text[pos - 1] != '>') {
        return false;
    }
    // The nearest "<" before the address has to open an "a" tag. The distance of more than 3 keeps
    // the two bytes read after it in front of the closing ">".
    const qsizetype tagStart = text.first(pos).lastIndexOf('<');
    return tagStart >= 0 && pos - tagStart > 3 && (text[tagStart + 1] == 'a' || text[tagStart + 1] == 'A') &&
           (text[tagStart + 2] == ' ' || text[tagStart + 2] == '\t');
}

} // namespace

QByteArray MakeUrlsClickable(QByteArrayView html)
{
    static const QByteArrayView www("www.");
    static const QByteArrayView http("http://");
    const QByteArray hrefCurly = QByteArray("<a href=") + closingCurlyQuote();

    QByteArray out;
    out.reserve(html.size() + html.size() / 8);
    qsizetype copied = 0; // html[copied..pos) is still to be copied to out
    qsizetype pos = 0;
    while (pos < html.size()) {
        const bool candidate = startsWithCaseBlind(html, pos, http) ||
                               ((pos == 0 || html[pos - 1] == ' ') && startsWithCaseBlind(html, pos, www));
        if (!candidate || endsAtWithCaseBlind(html, pos, "<a href=\"") || endsAtWithCaseBlind(html, pos, hrefCurly) ||
            isLinkText(html, pos)) {
            ++pos;
            continue;
        }
        qsizetype end = pos + 1;
        while (end < html.size() && html[end] != ' ' && html[end] != '<') {
            ++end;
        }
        const QByteArrayView address = html.sliced(pos, end - pos);
        out.append(html.sliced(copied, pos - copied));
        out.append("<a href=\"");
        if (!startsWithCaseBlind(address, 0, http)) {
            out.append("http://");
        }
        out.append(address).append("\">").append(address).append("</a>");
        // Moving both past the address keeps it from being scanned or copied again.
        copied = pos = end;
    }
    out.append(html.sliced(copied));
    return out;
}

QByteArray LinkAddressesInHtml(QByteArrayView html)
{
    // One flag per byte of html, so pos indexes both.
    const std::vector<bool> running = HtmlText::runningTextMask(html);
    QByteArray out;
    out.reserve(html.size() + html.size() / 8);
    qsizetype copied = 0;
    qsizetype pos = 0;
    while (pos < html.size()) {
        if (!running[size_t(pos)]) {
            ++pos;
            continue;
        }
        const bool runStart = pos == 0 || !running[size_t(pos - 1)] || html[pos - 1] == ' ' || html[pos - 1] == '\n' ||
                              html[pos - 1] == '\r' || html[pos - 1] == '(';
        const bool scheme = startsWithCaseBlind(html, pos, "http://") || startsWithCaseBlind(html, pos, "https://");
        if (!scheme && !(runStart && startsWithCaseBlind(html, pos, "www."))) {
            ++pos;
            continue;
        }
        qsizetype end = pos;
        // References ("&amp;") stay inside the address; tags end it.
        while (end < html.size() && html[end] != ' ' && html[end] != '\n' && html[end] != '\r' && html[end] != '<') {
            ++end;
        }
        while (end > pos && QByteArrayView(".,;:!?)").contains(html[end - 1])) {
            --end;
        }
        const QByteArrayView address = html.sliced(pos, end - pos);
        const qsizetype prefix = !scheme ? 4 : startsWithCaseBlind(html, pos, "https://") ? 8 : 7;
        if (address.size() <= prefix) {
            pos += prefix;
            continue;
        }
        out.append(html.sliced(copied, pos - copied)).append("<a href=\"");
        if (!scheme) {
            out.append("http://");
        }
        out.append(address).append("\">").append(address).append("</a>");
        copied = pos = end;
    }
    // Writes what follows the last link, or the whole text when no address was found.
    out.append(html.sliced(copied));
    return out;
}
