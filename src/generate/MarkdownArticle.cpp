#include "MarkdownArticle.h"

#include "TextHelpers.h"

#include <QDate>
#include <QDir>

#include <cctype>
#include <md4c-html.h>

namespace {

void appendOutput(const MD_CHAR* text, MD_SIZE size, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(text, qsizetype(size));
}

QByteArray trimmed(QByteArrayView text)
{
    return text.trimmed().toByteArray();
}

// A value as front matter writes it: spaces around it and one pair of quotes taken off.
QByteArray frontMatterValue(QByteArrayView raw)
{
    QByteArray value = trimmed(raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.sliced(1, value.size() - 2);
    }
    return value;
}

// Plain text for HTML: "<", ">" and a "&" that begins no reference escaped.
QByteArray escapedText(QByteArrayView text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {
            out.append("&lt;");
        } else if (c == '>') {
            out.append("&gt;");
        } else if (c == '&') {
            qsizetype j = i + 1;
            while (j < text.size() && j - i < 34 &&
                   (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '#')) {
                ++j;
            }
            out.append(j < text.size() && text[j] == ';' && j > i + 1 ? "&" : "&amp;");
        } else {
            out.append(c);
        }
    }
    return out;
}

struct FrontMatter
{
    QByteArray title;
    QByteArray description;
    QByteArray keyword;
    QByteArray date;
    QList<QPair<QByteArray, QByteArray>> tokens;
    qsizetype bodyStart = 0; // where the Markdown text begins
};

// The block at the start of text; an unclosed block is no front matter (the text is all Markdown).
FrontMatter readFrontMatter(const QByteArray& text)
{
    FrontMatter front;
    const auto lineEnd = [&](qsizetype from) {
        const qsizetype lf = text.indexOf('\n', from);
        return lf < 0 ? text.size() : lf;
    };
    qsizetype end = lineEnd(0);
    if (trimmed(QByteArrayView(text).first(end)) != "---") {
        return front;
    }
    FrontMatter found;
    for (qsizetype at = end + 1; at < text.size(); at = end + 1) {
        end = lineEnd(at);
        const QByteArray line = trimmed(QByteArrayView(text).sliced(at, end - at));
        if (line == "---" || line == "...") {
            found.bodyStart = std::min(end + 1, text.size());
            return found;
        }
        const qsizetype colon = line.indexOf(':');
        if (line.isEmpty() || line.startsWith('#') || colon <= 0) {
            continue;
        }
        const QByteArray name = trimmed(QByteArrayView(line).first(colon));
        const QByteArray value = frontMatterValue(QByteArrayView(line).sliced(colon + 1));
        const QByteArray lower = name.toLower();
        if (lower == "title") {
            found.title = escapedText(value);
        } else if (lower == "description") {
            found.description = escapedText(value);
        } else if (lower == "keyword") {
            found.keyword = escapedText(value);
        } else if (lower == "date") {
            const QByteArray day = value.left(10);
            if (QDate::fromString(QString::fromLatin1(day), Qt::ISODate).isValid()) {
                found.date = day;
            }
        } else {
            found.tokens.append({name, value});
        }
    }
    return front;
}

// The first <h1>..<h6> of html: its content and where the element (with its line end) lies.
bool firstHeading(const QByteArray& html, QByteArray* content, qsizetype* from, qsizetype* to)
{
    for (qsizetype at = html.indexOf("<h"); at >= 0; at = html.indexOf("<h", at + 1)) {
        if (at + 3 >= html.size() || html[at + 2] < '1' || html[at + 2] > '6' ||
            (html[at + 3] != '>' && html[at + 3] != ' ')) {
            continue;
        }
        const qsizetype open = html.indexOf('>', at);
        const QByteArray closing = "</h" + QByteArray(1, html[at + 2]) + '>';
        const qsizetype close = html.indexOf(closing, open);
        if (open < 0 || close < 0) {
            return false;
        }
        *content = html.sliced(open + 1, close - open - 1).trimmed();
        *from = at;
        *to = close + closing.size();
        if (*to < html.size() && html[*to] == '\n') {
            ++*to;
        }
        return true;
    }
    return false;
}

// The content of the first paragraph, on one line.
QByteArray firstParagraph(const QByteArray& html)
{
    const qsizetype open = html.indexOf("<p>");
    const qsizetype close = open < 0 ? -1 : html.indexOf("</p>", open);
    if (close < 0) {
        return {};
    }
    QByteArray paragraph = html.sliced(open + 3, close - open - 3);
    paragraph.replace('\n', ' ');
    return paragraph.trimmed();
}

// The heading without its links: the headline is itself a link on directory pages and in the LATEST
// block, and a link inside a link ends the outer one in every browser.
QByteArray withoutLinks(QByteArray html)
{
    for (qsizetype at = html.indexOf('<'); at >= 0; at = html.indexOf('<', at)) {
        const QByteArrayView rest = QByteArrayView(html).sliced(at);
        const bool opening = rest.size() > 2 && (rest[1] == 'a' || rest[1] == 'A') &&
                             (rest[2] == ' ' || rest[2] == '>' || rest[2] == '\t' || rest[2] == '\n');
        const bool closing = rest.size() > 3 && rest[1] == '/' && (rest[2] == 'a' || rest[2] == 'A') && rest[3] == '>';
        const qsizetype end = (opening || closing) ? html.indexOf('>', at) : -1;
        if (end < 0) {
            ++at;
            continue;
        }
        html.remove(at, end + 1 - at);
    }
    return html;
}

} // namespace

bool isMarkdownArticle(const QString& path)
{
    return path.endsWith(QLatin1String(".md"), Qt::CaseInsensitive);
}

QByteArray renderMarkdown(QByteArrayView text)
{
    // References stay as written: md4c would turn them into UTF-8, which a page in a single-byte
    // code page cannot hold.
    QByteArray html;
    html.reserve(text.size() + text.size() / 4);
    md_html(text.constData(), MD_SIZE(text.size()), appendOutput, &html,
            MD_DIALECT_COMMONMARK | MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH, MD_HTML_FLAG_VERBATIM_ENTITIES);
    return html;
}

ArticleReadResult parseMarkdownArticle(const QString& path, const TextFile::Decoded& text, ArticleEntry* entry,
                                       QString* error)
{
    // Line ends as CR LF, CR or LF: md4c reads them all; front matter is read by LF.
    QByteArray source = text.text;
    source.replace("\r\n", "\n").replace('\r', '\n');
    const FrontMatter front = readFrontMatter(source);
    QByteArray html = renderMarkdown(QByteArrayView(source).sliced(front.bodyStart));

    ArticleEntry e;
    e.SourcePath = path;
    e.WasUtf16 = text.wasUtf16;
    e.Tokens = front.tokens;
    e.Description = front.description;
    e.Headline = front.title;
    if (e.Headline.isEmpty()) {
        QByteArray heading;
        qsizetype from = 0;
        qsizetype to = 0;
        if (firstHeading(html, &heading, &from, &to)) {
            e.Headline = withoutLinks(heading);
            html.remove(from, to - from);
        }
    }
    if (e.Headline.isEmpty()) {
        if (error) {
            *error = QDir::toNativeSeparators(path) +
                     QStringLiteral(": the Markdown article has no title in its front matter and no heading");
        }
        return ArticleReadResult::TooFewLines;
    }
    const QByteArray paragraph = firstParagraph(html);
    if (!paragraph.isEmpty()) {
        e.BodyLines.append(paragraph);
    }
    e.BodyHtml = TextFile::normalizeLineBreaks(html);
    e.IsMarkdown = true;
    e.Keyword = front.keyword.isEmpty() ? keywordFromFileName(path) : front.keyword;
    e.PageDate = front.date;
    *entry = std::move(e);
    return ArticleReadResult::Ok;
}
