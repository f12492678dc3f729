// An article page from a template and an article of any bytes: the article's lines and tokens, the
// keyword emphasis in headline and body, clickable web addresses, and the clickable keyword.
//
// Input: one byte of options (bold, italic, headline italic, clickable addresses, no description), then
// template, article text and keyword, each after a "\n--\n" line.
#include "ArticlePage.h"
#include "ArticleReader.h"
#include "FuzzTarget.h"
#include "KeywordEmphasis.h"
#include "UrlLinker.h"

QUORVEL_FUZZ_TARGET(articlepage)
{
    const FuzzInput::Options input = FuzzInput::options(FuzzInput::bytes(data, size));
    const QByteArrayList parts = FuzzInput::split(input.rest, 3);

    ProjectSettings settings;
    settings.chkABold = input.has(0);
    settings.chkAItalic = input.has(1);
    settings.chkHItalic = input.has(2);
    settings.chkMakeURLs = input.has(3);
    settings.chkNoDescription = input.has(4);

    const ArticleTemplate articleTemplate = prepareArticleTemplate(TextFile::decode(parts[0]).text);
    ArticleEntry entry;
    QString error;
    const QString path = QStringLiteral("/articles/my-first-article.txt");
    if (parseArticle(path, TextFile::decode(parts[1]), settings.chkNoDescription, &entry, &error) !=
        ArticleReadResult::Ok) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    // A keyword comes from a file name, which holds no NUL.
    QByteArray keyword = parts[2];
    keyword.replace('\0', "");
    if (!keyword.isEmpty()) {
        entry.Keyword = keyword;
    }
    entry.PageName = QStringLiteral("my-first-article.html");

    const ArticlePage page = BuildArticlePage(articleTemplate, entry, settings);
    FUZZ_CHECK(TextFile::isNormalized(page.text));

    // The two text passes on the raw bytes too, beyond what an article's lines can hold.
    (void)MakeUrlsClickable(parts[1]);
    const QByteArray emphasized = EmphasizeKeyword(parts[1], keyword, "<b>", "</b>");
    FUZZ_CHECK(emphasized == parts[1] || emphasized.size() == parts[1].size() + 7);
    return 0;
}
