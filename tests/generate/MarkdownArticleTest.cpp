// Markdown articles through the whole page: CommonMark as md4c renders it, the front matter, the
// headline taken from the first heading, and keyword emphasis and clickable addresses that leave tags,
// links and code alone.

#include "ArticlePage.h"
#include "ArticleReader.h"
#include "ArticleTemplate.h"

#include <QTest>

namespace {

// Feeds Markdown text to parseArticle and checks the entry it fills, then passes such an entry
// with a small template to BuildArticlePage and compares the page byte for byte. parse() supplies
// the file path, which matters because the keyword falls back to the file name, and bodyOf() goes
// the whole way for cases about the body. Rows come from the slots ending in _data, which Qt Test
// runs before the slot of the same name. The tests share no state. Expected pages use CR LF even
// where the source has LF.
ArticleReadResult parse(const QByteArray& text, ArticleEntry* entry, QString* error = nullptr,
                        const QString& path = QStringLiteral("/a/growing-tomatoes.md"))
{
    QString ignored;
    return parseArticle(path, TextFile::Decoded{text, false}, false, entry, error ? error : &ignored);
}

// The page of a Markdown article from a template holding only its body.
QByteArray bodyOf(const QByteArray& markdown, const ProjectSettings& settings = {})
{
    ArticleEntry entry;
    // The added heading becomes the headline and leaves the body, so a heading in the markdown
    // under test is a later one and stays. A failed read comes back as text, because QCOMPARE
    // returns without a value and cannot stand in this function; the caller's comparison then
    // fails and shows it.
    if (parse("# Headline\n\n" + markdown, &entry) != ArticleReadResult::Ok) {
        return "(not read)";
    }
    // Expected bodies end in two line ends: one closes the last line of the body, the other the
    // template's own line.
    return BuildArticlePage(prepareArticleTemplate("%MAINBODY%"), entry, settings).text;
}

} // namespace

class MarkdownArticleTest : public QObject
{
    Q_OBJECT

private slots:
    void commonMark_data()
    {
        QTest::addColumn<QByteArray>("markdown");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("paragraphs") << QByteArray("One\nline.\n\nTwo.")
                                    << QByteArray("<p>One\r\nline.</p>\r\n<p>Two.</p>\r\n\r\n");
        QTest::newRow("later heading stays")
            << QByteArray("## Soil\nSetext\n---") << QByteArray("<h2>Soil</h2>\r\n<h2>Setext</h2>\r\n\r\n");
        // Going from * to 1. starts a new list. The blank line lies between the lists, so the
        // items are not wrapped in paragraphs.
        QTest::newRow("lists") << QByteArray("* a\n* b\n\n1. c\n2. d")
                               << QByteArray("<ul>\r\n<li>a</li>\r\n<li>b</li>\r\n</ul>\r\n<ol>\r\n<li>c</li>\r\n"
                                             "<li>d</li>\r\n</ol>\r\n\r\n");
        QTest::newRow("emphasis") << QByteArray("*a* **b** _c_")
                                  << QByteArray("<p><em>a</em> <strong>b</strong> <em>c</em></p>\r\n\r\n");
        QTest::newRow("code span escapes")
            << QByteArray("`<b>&`") << QByteArray("<p><code>&lt;b&gt;&amp;</code></p>\r\n\r\n");
        QTest::newRow("fenced code") << QByteArray("```sh\nls <dir>\n```")
                                     << QByteArray(
                                            "<pre><code class=\"language-sh\">ls &lt;dir&gt;\r\n</code></pre>\r\n\r\n");
        QTest::newRow("indented code") << QByteArray("    x = 1")
                                       << QByteArray("<pre><code>x = 1\r\n</code></pre>\r\n\r\n");
        QTest::newRow("link and image")
            << QByteArray("[site](http://a.example/ \"T\") ![pic](p.png)")
            << QByteArray(
                   "<p><a href=\"http://a.example/\" title=\"T\">site</a> <img src=\"p.png\" alt=\"pic\"></p>\r\n\r\n");
        QTest::newRow("autolink") << QByteArray("<https://a.example/x>")
                                  << QByteArray(
                                         "<p><a href=\"https://a.example/x\">https://a.example/x</a></p>\r\n\r\n");
        // A block opened by a div is passed through as it stands up to a blank line or the end, so
        // the asterisks stay.
        QTest::newRow("raw HTML block") << QByteArray("<div class=\"box\">\n*not emphasis*\n</div>")
                                        << QByteArray("<div class=\"box\">\r\n*not emphasis*\r\n</div>\r\n\r\n");
        QTest::newRow("raw inline HTML") << QByteArray("a <span>b</span>")
                                         << QByteArray("<p>a <span>b</span></p>\r\n\r\n");
        QTest::newRow("block quote") << QByteArray("> said")
                                     << QByteArray("<blockquote>\r\n<p>said</p>\r\n</blockquote>\r\n\r\n");
        // The entity is passed on as written, not turned into its character. The backslash is
        // doubled for C++; Markdown sees one and gives a plain asterisk.
        QTest::newRow("entity and escape") << QByteArray("&copy; \\*") << QByteArray("<p>&copy; *</p>\r\n\r\n");
        QTest::newRow("hard break") << QByteArray("a  \nb") << QByteArray("<p>a<br>\r\nb</p>\r\n\r\n");
        // Tables are an extension of CommonMark, so this row depends on the renderer having them
        // switched on.
        QTest::newRow("table") << QByteArray("| a |\n|---|\n| 1 |")
                               << QByteArray(
                                      "<table>\r\n<thead>\r\n<tr>\r\n<th>a</th>\r\n</tr>\r\n</thead>\r\n<tbody>\r\n"
                                      "<tr>\r\n<td>1</td>\r\n</tr>\r\n</tbody>\r\n</table>\r\n\r\n");
    }
    void commonMark()
    {
        QFETCH(QByteArray, markdown);
        QFETCH(QByteArray, body);
        QCOMPARE(bodyOf(markdown), body);
    }

    void frontMatter_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("headline");
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QByteArray>("keyword");
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QByteArray>("firstBodyLine");
        // Left empty, as with noPage, the row checks the entry alone and builds no page.
        QTest::addColumn<QByteArray>("page");
        const QByteArray noPage;
        // Quotes of both kinds come off the values, and the time is cut from the date, leaving
        // 2024-05-06. AUTHOR fills the token %AUTHOR%. The paragraph's two lines are joined by a
        // space in firstBodyLine but keep their break in the page.
        QTest::newRow("everything given")
            << QByteArray("---\ntitle: \"Tom & Jerry\"\ndescription: 'A <short> one'\nkeyword: Cats\ndate: "
                          "2024-05-06T10:00:00Z\n"
                          "AUTHOR: Ann\n---\nFirst *para*\ngoes on.\n\nSecond.")
            << QByteArray("Tom &amp; Jerry") << QByteArray("A &lt;short&gt; one") << QByteArray("Cats")
            << QByteArray("2024-05-06") << QByteArray("First <em>para</em> goes on.")
            << QByteArray("Tom &amp; Jerry|A &lt;short&gt; one|Ann|<p>First <em>para</em>\r\ngoes "
                          "on.</p>\r\n<p>Second.</p>\r\n\r\n");
        // The heading is taken out even though a paragraph comes before it. With no keyword given,
        // growing-tomatoes.md yields Growing Tomatoes; with no author given, %AUTHOR% stays in the
        // page as it is.
        QTest::newRow("headline from the first heading, which leaves the body")
            << QByteArray("Intro.\n\n# The *real* title\n\nText.\n\n# Another") << QByteArray("The <em>real</em> title")
            << QByteArray() << QByteArray("Growing Tomatoes") << QByteArray() << QByteArray("Intro.")
            << QByteArray(
                   "The <em>real</em> title||%AUTHOR%|<p>Intro.</p>\r\n<p>Text.</p>\r\n<h1>Another</h1>\r\n\r\n");
        // The headline is a link on directory pages: a link of its own would end that one.
        QTest::newRow("heading with a link")
            << QByteArray("# Cats & *dogs* [home](http://x.org/)\n\nText.")
            << QByteArray("Cats &amp; <em>dogs</em> home") << QByteArray() << QByteArray("Growing Tomatoes")
            << QByteArray() << QByteArray("Text.") << noPage;
        QTest::newRow("CR LF and a closing ...")
            << QByteArray("---\r\ntitle: T\r\n...\r\nBody.\r\n") << QByteArray("T") << QByteArray()
            << QByteArray("Growing Tomatoes") << QByteArray() << QByteArray("Body.") << noPage;
        // Without a closing line nothing is read as front matter: the title line becomes body
        // text, and the headline comes from the heading, for which the second level is enough.
        QTest::newRow("unclosed block is Markdown")
            << QByteArray("---\ntitle: T\n\n## Heading") << QByteArray("Heading") << QByteArray()
            << QByteArray("Growing Tomatoes") << QByteArray() << QByteArray("title: T") << noPage;
        // A value that is no date is dropped without failing the article, and a title with no body
        // after it is still Ok.
        QTest::newRow("no date that is a date")
            << QByteArray("---\ntitle: T\ndate: soon\n---\n") << QByteArray("T") << QByteArray()
            << QByteArray("Growing Tomatoes") << QByteArray() << QByteArray() << noPage;
    }
    void frontMatter()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, headline);
        QFETCH(QByteArray, description);
        QFETCH(QByteArray, keyword);
        QFETCH(QByteArray, date);
        QFETCH(QByteArray, firstBodyLine);
        QFETCH(QByteArray, page);
        ArticleEntry entry;
        QString error;
        QCOMPARE(parse(text, &entry, &error), ArticleReadResult::Ok);
        QCOMPARE(entry.Headline, headline);
        QCOMPARE(entry.Description, description);
        QCOMPARE(entry.Keyword, keyword);
        QCOMPARE(entry.PageDate, date);
        // value(0) gives an empty array when there are no lines, as in the row that ends after its
        // front matter, where at(0) would be out of range.
        QCOMPARE(entry.BodyLines.value(0), firstBodyLine);
        if (!page.isEmpty()) {
            const QByteArray built =
                BuildArticlePage(prepareArticleTemplate("%MAINHEADLINE%|%MAINDESCRIPTION%|%AUTHOR%|%MAINBODY%"), entry,
                                 {})
                    .text;
            QCOMPARE(built, page);
        }
    }

    // A description and body text do not make an article: the headline must come from a title or a
    // heading, and is not made up from the file name as the keyword is.
    void withoutTitleOrHeadingNoPageIsMade()
    {
        ArticleEntry entry;
        QString error;
        QCOMPARE(parse("---\ndescription: d\n---\nJust text.", &entry, &error, QStringLiteral("/a/x.MD")),
                 ArticleReadResult::TooFewLines);
        QVERIFY2(error.startsWith(QLatin1String("/a/x.MD: ")) && error.contains(QLatin1String("no heading")),
                 qPrintable(error));
    }

    void emphasisAndAddressesLeaveMarkupAlone_data()
    {
        QTest::addColumn<QByteArray>("markdown");
        QTest::addColumn<QByteArray>("body");
        // The link text, the code and the alt text come first and are passed over, so the last
        // occurrence is made bold. The keyword Tomatoes matches tomatoes, and the page keeps the
        // spelling of the text.
        QTest::newRow("keyword in link and code passed over")
            << QByteArray("[tomatoes](tomatoes.html) `tomatoes` ![tomatoes](t.png) tomatoes, red")
            << QByteArray("<p><a href=\"tomatoes.html\">tomatoes</a> <code>tomatoes</code> <img src=\"t.png\" "
                          "alt=\"tomatoes\"> <b>tomatoes</b>, red</p>\r\n\r\n");
        QTest::newRow("keyword before a tag")
            << QByteArray("*big* tomatoes") << QByteArray("<p><em>big</em> <b>tomatoes</b></p>\r\n\r\n");
        QTest::newRow("no running occurrence")
            << QByteArray("```\ntomatoes here\n```") << QByteArray("<pre><code>tomatoes here\r\n</code></pre>\r\n\r\n");
        QTest::newRow("addresses in text only")
            << QByteArray("See www.a.example, http://b.example/x?y=1&z=2. [c](http://c.example) `http://d.example` "
                          "<http://e.example> ![i](http://f.example/i.png)")
            << QByteArray("<p>See <a href=\"http://www.a.example\">www.a.example</a>, <a "
                          "href=\"http://b.example/x?y=1&amp;z=2\">"
                          "http://b.example/x?y=1&amp;z=2</a>. <a href=\"http://c.example\">c</a> "
                          "<code>http://d.example</code> "
                          "<a href=\"http://e.example\">http://e.example</a> <img src=\"http://f.example/i.png\" "
                          "alt=\"i\"></p>\r\n\r\n");
    }
    void emphasisAndAddressesLeaveMarkupAlone()
    {
        QFETCH(QByteArray, markdown);
        QFETCH(QByteArray, body);
        ProjectSettings settings;
        settings.chkABold = true;
        settings.chkMakeURLs = true;
        ArticleEntry entry;
        // The title means that no heading is needed in the rows. The keyword replaces Growing
        // Tomatoes, which the default path would give and which no row contains.
        QCOMPARE(parse("---\ntitle: T\nkeyword: Tomatoes\n---\n" + markdown, &entry), ArticleReadResult::Ok);
        QCOMPARE(BuildArticlePage(prepareArticleTemplate("%MAINBODY%"), entry, settings).text, body);
    }

    void headlineItalicsSkipCodeInTheHeading()
    {
        ProjectSettings settings;
        settings.chkHItalic = true;
        ArticleEntry entry;
        // The keyword comes from the file name tomatoes.md here, and the heading is the whole
        // article.
        QCOMPARE(parse("# `tomatoes` and tomatoes\n", &entry, nullptr, QStringLiteral("/a/tomatoes.md")),
                 ArticleReadResult::Ok);
        QCOMPARE(BuildArticlePage(prepareArticleTemplate("%MAINHEADLINE%"), entry, settings).text,
                 QByteArray("<code>tomatoes</code> and <i>tomatoes</i>\r\n"));
    }
};

// The tests need no window, so the application is made without a GUI. The moc include below is
// needed because a class with Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(MarkdownArticleTest)
#include "MarkdownArticleTest.moc"
