/*
 * Fills a page's own address, name, date, headline and description into text built from a
 * template, and carries a date over from one build to the next. For the date, dateAnchor takes the
 * bytes before the token in the template, and dateInPage looks for those bytes in a finished page
 * and reads the date behind them. prepareArticle stores that date in the entry before the page is
 * built, so replace falls back to today only when the entry has none. Nothing is kept between
 * calls.
 */
#include "PageTokens.h"

#include "CodePage.h"
#include "SiteAddress.h"

#include <QDate>

namespace PageTokens {

namespace {

constexpr QByteArrayView pageDateToken("%PAGEDATE%");
constexpr qsizetype longestAnchor = 48;

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiAlnum(char c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9');
}

// text[at] is "&" and begins "&name;", "&#123;" or "&#x1F;": the text already says "&" that way.
bool startsCharacterReference(QByteArrayView text, qsizetype at)
{
    qsizetype i = at + 1;
    const bool numeric = i < text.size() && text[i] == '#';
    if (numeric) {
        ++i;
        if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
            ++i;
        }
    }
    const qsizetype first = i;
    while (i < text.size() && i - first < 32 && isAsciiAlnum(text[i])) {
        ++i;
    }
    // Needs at least one character before the ";", so "&;" and "&#;" do not count, nor does a run
    // of more than 32.
    return i > first && i < text.size() && text[i] == ';';
}

void appendEscaped(QByteArray& out, char c)
{
    switch (c) {
    case '&':
        out.append("&amp;");
        break;
    case '<':
        out.append("&lt;");
        break;
    case '>':
        out.append("&gt;");
        break;
    case '"':
        out.append("&quot;");
        break;
    case '\'':
        out.append("&#39;");
        break;
    default:
        out.append(c);
    }
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QByteArray pageUrl(const ArticleEntry& entry, const ProjectSettings& settings)
{
    if (settings.SiteAddress.trimmed().isEmpty()) {
        return {};
    }
    // An unusable address is reported once by the sitemap step; the pages simply carry no address.
    const QString site = SiteAddress::normalized(settings.SiteAddress, nullptr);
    return site.isEmpty() ? QByteArray() : SiteAddress::pageAddress(site, entry.PageName).toLatin1();
}

} // namespace

bool anyIn(QByteArrayView templateText)
{
    // Must list the same tokens as replace: a template using only a token missing here would be
    // reported as having none.
    for (const char* token :
         {"%PAGEURL%", "%PAGENAME%", "%PAGEDATE%", "%MAINHEADLINE_TEXT%", "%MAINDESCRIPTION_TEXT%"}) {
        if (templateText.indexOf(QByteArrayView(token)) >= 0) {
            return true;
        }
    }
    return false;
}

QByteArray dateAnchor(QByteArrayView templateText)
{
    const qsizetype token = templateText.indexOf(pageDateToken);
    // Covers both -1 (no token) and 0 (nothing stands before it).
    if (token <= 0) {
        return {};
    }
    qsizetype from = token;
    while (from > 0 && token - from < longestAnchor) {
        const char c = templateText[from - 1];
        // Another token's text differs from page to page, so the anchor starts after its "%":
        // "%PAGENAME% - %PAGEDATE%" gives " - ".
        if (c == '%' || c == '\r' || c == '\n') {
            break;
        }
        --from;
    }
    return templateText.sliced(from, token - from).toByteArray();
}

QByteArray dateInPage(QByteArrayView page, QByteArrayView anchor)
{
    if (anchor.isEmpty()) {
        return {};
    }
    // The anchor's bytes may also occur earlier in the page without a date behind them, so the
    // search goes on from the next byte.
    for (qsizetype at = page.indexOf(anchor); at >= 0; at = page.indexOf(anchor, at + 1)) {
        const qsizetype date = at + anchor.size();
        // Later matches have even fewer bytes behind them.
        if (page.size() - date < 10) {
            break;
        }
        const QByteArrayView candidate = page.sliced(date, 10);
        // The calendar check passes over a candidate such as 2024-02-30.
        if (QDate::fromString(QString::fromLatin1(candidate), Qt::ISODate).isValid()) {
            return candidate.toByteArray();
        }
    }
    return {};
}

QByteArray attributeText(QByteArrayView html)
{
    QByteArray out;
    out.reserve(html.size());
    for (qsizetype i = 0; i < html.size(); ++i) {
        const char c = html[i];
        // A "<" before anything else, as in "a < b", or one with no ">" after it is text and gets
        // escaped. "Tea <b>&amp;</b> R&D" becomes "Tea &amp; R&amp;D".
        if (c == '<' && i + 1 < html.size() &&
            (isAsciiLetter(html[i + 1]) || html[i + 1] == '/' || html[i + 1] == '!' || html[i + 1] == '?')) {
            const qsizetype close = html.indexOf('>', i + 1);
            if (close >= 0) {
                i = close;
                continue;
            }
        }
        if (c == '&' && startsCharacterReference(html, i)) {
            out.append(c);
        } else if (c == '\r' || c == '\n' || c == '\t') {
            out.append(' ');
        } else {
            appendEscaped(out, c);
        }
    }
    // Trimmed after the tags are gone, so a break just inside a leading tag goes too.
    qsizetype begin = 0;
    qsizetype end = out.size();
    while (begin < end && isSpace(out[begin])) {
        ++begin;
    }
    while (end > begin && isSpace(out[end - 1])) {
        --end;
    }
    return out.sliced(begin, end - begin);
}

QByteArray escapedText(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        appendEscaped(out, c);
    }
    return out;
}

void replace(QByteArray& text, const ArticleEntry& entry, const ProjectSettings& settings)
{
    if (!text.contains('%')) {
        return;
    }
    const QByteArray& description = settings.chkNoDescription ? entry.Headline : entry.Description;
    const QByteArray date =
        entry.PageDate.isEmpty() ? QDate::currentDate().toString(Qt::ISODate).toLatin1() : entry.PageDate;
    text.replace("%MAINHEADLINE_TEXT%", attributeText(entry.Headline));
    text.replace("%MAINDESCRIPTION_TEXT%", attributeText(description));
    text.replace("%PAGENAME%", escapedText(CodePage::encode(entry.PageName)));
    // Without a usable site address the token is replaced by nothing.
    text.replace("%PAGEURL%", pageUrl(entry, settings));
    text.replace(pageDateToken, date);
}

} // namespace PageTokens
