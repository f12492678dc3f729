#include "ArticlePage.h"

#include "CodePage.h"
#include "KeywordEmphasis.h"
#include "TextFile.h"
#include "TextHelpers.h"
#include "UrlLinker.h"

#include <algorithm>
#include <vector>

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

namespace {

// Positions of every "%" in the text, or false when there are so many that scanning the text for each
// token is as quick.
bool findPercentSigns(const QByteArray& text, std::vector<qsizetype>* positions)
{
    constexpr size_t limit = 1 << 20;
    positions->clear();
    for (qsizetype at = text.indexOf('%'); at >= 0; at = text.indexOf('%', at + 1)) {
        if (positions->size() == limit) {
            return false;
        }
        positions->push_back(at);
    }
    return true;
}

} // namespace

void replaceArticleTokens(QByteArray& text, const QList<QPair<QByteArray, QByteArray>>& tokens)
{
    // Each token is replaced over the whole text in its state at that moment, in file order. Every
    // token starts with "%", so only the places of "%" need a look; they change only when a token is
    // found, which keeps thousands of tokens over a large page quick.
    std::vector<qsizetype> percents;
    bool known = false;
    bool usable = false;
    for (const auto& [name, value] : tokens) {
        const QByteArray needle = '%' + name + '%';
        if (!known) {
            usable = findPercentSigns(text, &percents);
            known = true;
        }
        if (usable) {
            const QByteArrayView view(text);
            const bool present = std::any_of(percents.begin(), percents.end(), [&](qsizetype at) {
                return view.size() - at >= needle.size() &&
                       TextHelpers::equalsCaseBlind(view.sliced(at, needle.size()), needle);
            });
            if (!present) {
                continue;
            }
        }
        QByteArray replaced = replaceAllCaseBlind(text, needle, value);
        if (replaced.size() != text.size() || replaced != text) {
            text = std::move(replaced);
            known = false;
        }
    }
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
    QByteArray title = text.sliced(inner, close - inner);
    for (const char* tag : {"<I>", "</I>"}) {
        const qsizetype at = TextHelpers::indexOfCaseBlind(title, tag);
        if (at >= 0) {
            title.remove(at, qstrlen(tag));
        }
    }
    return text.first(inner) + title + text.sliced(close);
}

ArticlePage BuildArticlePage(const ArticleTemplate& articleTemplate, const ArticleEntry& entry,
                             const ProjectSettings& settings)
{
    ArticlePage page;
    QByteArray text = articleTemplate.text;
    text.replace("%MAINKEYWORD%", entry.Keyword);

    page.headline =
        settings.chkHItalic ? EmphasizeKeyword(entry.Headline, entry.Keyword, "<i>", "</i>") : entry.Headline;
    text.replace("%MAINHEADLINE%", page.headline);
    text.replace("%MAINDESCRIPTION%", settings.chkNoDescription ? entry.Headline : entry.Description);

    QByteArray body;
    qsizetype bodySize = 0;
    for (const QByteArray& line : entry.BodyLines) {
        bodySize += line.size() + 9;
    }
    body.reserve(bodySize);
    for (const QByteArray& line : entry.BodyLines) {
        body.append("<p>").append(line).append("</p>\r\n");
    }
    if (settings.chkABold || settings.chkAItalic) {
        const QByteArray open = QByteArray(settings.chkABold ? "<b>" : "") + (settings.chkAItalic ? "<i>" : "");
        const QByteArray close = QByteArray(settings.chkAItalic ? "</i>" : "") + (settings.chkABold ? "</b>" : "");
        body = EmphasizeKeyword(body, entry.Keyword, open, close);
    }
    if (settings.chkMakeURLs) {
        body = MakeUrlsClickable(body);
    }
    text.replace("%MAINBODY%", body);

    replaceArticleTokens(text, entry.Tokens);
    text = TextFile::normalizeLineBreaks(text);
    if (articleTemplate.TitleTakesHeadline) {
        text = StripTitleItalics(text);
    }
    const QByteArray pageName = CodePage::encode(entry.PageName);
    const QByteArray link = "<a href=\"" + pageName + "\">" + entry.Keyword + "</a>";
    QByteArray linked = replaceAllCaseBlind(text, "%CLICKABLEKEYWORD%", link);
    // The lines are split and joined again only when the link went in: otherwise the text already
    // has its final form.
    page.text =
        linked.size() == text.size() && linked == text ? std::move(text) : TextFile::normalizeLineBreaks(linked);
    return page;
}

bool SaveArticlePage(const QByteArray& text, const QString& path, bool wasUtf16, QString* error)
{
    return TextFile::write(path, text, wasUtf16, error, TextFile::WriteMode::Direct);
}
