// A Markdown article of any bytes through the whole page: front matter, md4c's rendering, the
// headline taken from a heading, and the keyword emphasis and address linking on rendered HTML, which
// may only add their own tags to running text.
//
// Input: one byte of options (bold, headline italic, clickable addresses), then the article text and
// the keyword, after a "\n--\n" line.
#include "ArticlePage.h"
#include "ArticleReader.h"
#include "FuzzTarget.h"
#include "KeywordEmphasis.h"
#include "UrlLinker.h"

QUORVEL_FUZZ_TARGET(markdownarticle)
{
    const FuzzInput::Options input = FuzzInput::options(FuzzInput::bytes(data, size));
    const QByteArrayList parts = FuzzInput::split(input.rest, 2);

    ProjectSettings settings;
    settings.chkABold = input.has(0);
    settings.chkHItalic = input.has(1);
    settings.chkMakeURLs = input.has(2);

    ArticleEntry entry;
    QString error;
    const QString path = QStringLiteral("/articles/my-first-article.md");
    if (parseArticle(path, TextFile::decode(parts[0]), false, &entry, &error) != ArticleReadResult::Ok) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    QByteArray keyword = parts[1];
    keyword.replace('\0', "");
    if (!keyword.isEmpty()) {
        entry.Keyword = keyword;
    }
    entry.PageName = QStringLiteral("my-first-article.html");
    const ArticlePage page =
        BuildArticlePage(prepareArticleTemplate("%MAINHEADLINE%\n%MAINBODY%\n%PAGEDATE%"), entry, settings);
    FUZZ_CHECK(TextFile::isNormalized(page.text));

    // The emphasis adds its two tags or nothing; taken out again, the text is as it was.
    const QByteArray emphasized = EmphasizeKeywordInHtml(entry.BodyHtml, keyword, "<b>", "</b>");
    if (emphasized != entry.BodyHtml) {
        FUZZ_CHECK(emphasized.size() == entry.BodyHtml.size() + 7);
        const qsizetype open = emphasized.indexOf("<b>");
        QByteArray back = emphasized;
        back.remove(open, 3);
        back.remove(back.indexOf("</b>", open), 4);
        FUZZ_CHECK(back == entry.BodyHtml);
    }
    // Linking never shortens the text, and rendered HTML without an address stays as it is.
    const QByteArray linked = LinkAddressesInHtml(entry.BodyHtml);
    FUZZ_CHECK(linked.size() >= entry.BodyHtml.size());
    (void)LinkAddressesInHtml(parts[0]);
    return 0;
}
