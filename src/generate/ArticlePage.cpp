#include "ArticlePage.h"

#include "CodePage.h"
#include "KeywordEmphasis.h"
#include "PageTokens.h"
#include "TextFile.h"
#include "TextHelpers.h"
#include "UrlLinker.h"

QByteArray replaceAllCaseBlind(const QByteArray& text, QByteArrayView needle, QByteArrayView value)
{
    if (needle.isEmpty()) {
        return text;
    }
    qsizetype found = TextHelpers::indexOfCaseBlind(text, needle, 0);
    if (found < 0) {
        return text;
    }
    QByteArray out;
    out.reserve(text.size() + value.size());
    qsizetype copied = 0;
    while (found >= 0) {
        out.append(QByteArrayView(text).sliced(copied, found - copied)).append(value);
        copied = found + needle.size();
        found = TextHelpers::indexOfCaseBlind(text, needle, copied);
    }
    out.append(QByteArrayView(text).sliced(copied));
    return out;
}

QByteArray StripTitleItalics(const QByteArray& text)
{
    const qsizetype open = TextHelpers::indexOfCaseBlind(text, "<TITLE>");
    if (open < 0) {
        return text;
    }
    const qsizetype inner = open + 7;
    const qsizetype close = TextHelpers::indexOfCaseBlind(text, "</TITLE>", inner);
    if (close < 0) {
        return text;
    }
    // Most titles hold no italics: the page is then returned as it is, without a copy.
    const QByteArrayView title = QByteArrayView(text).sliced(inner, close - inner);
    const qsizetype openItalic = TextHelpers::indexOfCaseBlind(title, "<I>");
    if (openItalic < 0 && TextHelpers::indexOfCaseBlind(title, "</I>") < 0) {
        return text;
    }
    QByteArray stripped = title.toByteArray();
    for (const char* tag : {"<I>", "</I>"}) {
        const qsizetype at = TextHelpers::indexOfCaseBlind(stripped, tag);
        if (at >= 0) {
            stripped.remove(at, qstrlen(tag));
        }
    }
    return text.first(inner) + stripped + text.sliced(close);
}

ArticlePage BuildArticlePage(const ArticleTemplate& articleTemplate, const ArticleEntry& entry,
                             const ProjectSettings& settings)
{
    ArticlePage page;
    QByteArray text = articleTemplate.text;
    text.replace("%MAINKEYWORD%", entry.Keyword);

    const auto emphasize = entry.IsMarkdown ? EmphasizeKeywordInHtml : EmphasizeKeyword;
    page.headline = settings.chkHItalic ? emphasize(entry.Headline, entry.Keyword, "<i>", "</i>") : entry.Headline;
    text.replace("%MAINHEADLINE%", page.headline);
    text.replace("%MAINDESCRIPTION%", settings.chkNoDescription ? entry.Headline : entry.Description);

    QByteArray body;
    if (entry.IsMarkdown) {
        body = entry.BodyHtml;
    } else {
        qsizetype bodySize = 0;
        for (const QByteArray& line : entry.BodyLines) {
            bodySize += line.size() + 9;
        }
        body.reserve(bodySize);
        for (const QByteArray& line : entry.BodyLines) {
            body.append("<p>").append(line).append("</p>\r\n");
        }
    }
    if (settings.chkABold || settings.chkAItalic) {
        const QByteArray open = QByteArray(settings.chkABold ? "<b>" : "") + (settings.chkAItalic ? "<i>" : "");
        const QByteArray close = QByteArray(settings.chkAItalic ? "</i>" : "") + (settings.chkABold ? "</b>" : "");
        body = emphasize(body, entry.Keyword, open, close);
    }
    if (settings.chkMakeURLs) {
        // Rendered Markdown holds links, images and code of its own, which only the HTML-aware form
        // leaves whole.
        body = entry.IsMarkdown ? LinkAddressesInHtml(body) : MakeUrlsClickable(body);
    }
    text.replace("%MAINBODY%", body);

    replaceArticleTokens(text, entry.Tokens);
    // After the article's own tokens, so an article that names one of these tokens itself (a page
    // made before they existed) keeps its value.
    if (articleTemplate.TakesPageTokens) {
        PageTokens::replace(text, entry, settings);
    }
    // Template and body lines already end in CR LF: the text is split and joined again only when a
    // value brought another kind of break.
    text = TextFile::normalized(text);
    // Taking tags out of the title could join bytes into a break of another kind: only a page left
    // as it was keeps the normalized form for certain.
    bool stripped = false;
    if (articleTemplate.TitleTakesHeadline) {
        const qsizetype before = text.size();
        text = StripTitleItalics(text);
        stripped = text.size() != before;
    }
    const QByteArray pageName = CodePage::encode(entry.PageName);
    const QByteArray link = "<a href=\"" + pageName + "\">" + entry.Keyword + "</a>";
    QByteArray linked = replaceAllCaseBlind(text, "%CLICKABLEKEYWORD%", link);
    // The lines are split and joined again only when the link went in: otherwise the text already
    // has its final form.
    if (linked.size() == text.size() && linked == text) {
        page.text = std::move(text);
        page.breaksNormalized = !stripped;
    } else {
        page.text = TextFile::normalized(linked);
        page.breaksNormalized = true;
    }
    return page;
}

QByteArray articlePageFileBytes(const QByteArray& text, bool wasUtf16)
{
    // The same bytes as TextFile::write() gives, without copying a page that already has its final form.
    return wasUtf16 ? TextFile::encodeForFile(text, true) : TextFile::normalized(text);
}

QByteArray articlePageFileBytes(const ArticlePage& page, bool wasUtf16)
{
    return page.breaksNormalized && !wasUtf16 ? page.text : articlePageFileBytes(page.text, wasUtf16);
}

bool SaveArticlePage(const QByteArray& text, const QString& path, bool wasUtf16, QString* error,
                     TextFile::WriteMode mode)
{
    return TextFile::writeBytes(path, articlePageFileBytes(text, wasUtf16), error, mode);
}
