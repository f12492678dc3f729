// The page's own tokens: text safe inside attributes, the page's address and name, and a date that a
// page keeps once it was published.

#include "PageTokens.h"

#include "ArticlePage.h"
#include "ArticleTemplate.h"

#include <QDate>
#include <QTest>

// Checks text made fit for attribute values, page tokens filled from an entry and settings, and a
// date read back from a page built earlier. In the page tests prepareArticleTemplate comes first:
// it notes whether the template takes such tokens and which text, the anchor, leads up to the
// date. BuildArticlePage then fills the template, while dateInPage searches a finished page for
// the anchor and takes the date after it. The tests share no state.
class PageTokensTest : public QObject
{
    Q_OBJECT

private slots:
    void attributeText_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("quote") << QByteArray("Say \"hello\" it's") << QByteArray("Say &quot;hello&quot; it&#39;s");
        QTest::newRow("tags left out") << QByteArray("Growing <i>Tomatoes</i> <b class=\"x\">well</b>")
                                       << QByteArray("Growing Tomatoes well");
        // References by name, decimal or hexadecimal number stay whole; escaping their ampersand
        // again would show them as raw text.
        QTest::newRow("references kept") << QByteArray("Salt &amp; pepper &#8212; &#x2014; &eacute;")
                                         << QByteArray("Salt &amp; pepper &#8212; &#x2014; &eacute;");
        // An ampersand that begins no reference is escaped, also in &; where nothing stands
        // between the two characters.
        QTest::newRow("bare ampersand") << QByteArray("Salt & pepper &;") << QByteArray("Salt &amp; pepper &amp;;");
        QTest::newRow("a lone less-than") << QByteArray("1 < 2 > 0") << QByteArray("1 &lt; 2 &gt; 0");
        QTest::newRow("an unclosed tag is text") << QByteArray("a <b") << QByteArray("a &lt;b");
        // CR and LF become one space each, hence the two spaces in the result; white space at the
        // ends goes.
        QTest::newRow("breaks and ends") << QByteArray("  one\r\ntwo\t ") << QByteArray("one  two");
    }
    void attributeText()
    {
        QFETCH(QByteArray, html);
        QFETCH(QByteArray, expected);
        QCOMPARE(PageTokens::attributeText(html), expected);
    }

    void tokensOfAPage()
    {
        const ArticleTemplate tpl = prepareArticleTemplate(
            "<title>%MAINHEADLINE%</title><meta content=\"%MAINHEADLINE_TEXT%|%MAINDESCRIPTION_TEXT%\">"
            "<link href=\"%PAGEURL%\">%PAGENAME% <time>%PAGEDATE%</time>");
        ArticleEntry entry;
        entry.Headline = "Tomatoes \"red\"";
        entry.Description = "Sun & <em>water</em>";
        entry.Keyword = "Tomatoes";
        entry.PageName = QStringLiteral("tom & jerry.html");
        entry.PageDate = "2024-05-06";
        ProjectSettings settings;
        // Italics are on and the keyword is in the headline, yet the title element and the
        // attribute must come out without an italic tag.
        settings.chkHItalic = true;
        // The address has no slash at its end, so one is put before the page name. The name is
        // percent-encoded in the address but HTML-escaped as %PAGENAME%.
        settings.SiteAddress = QStringLiteral("https://example.org/notes");
        const QByteArray page = BuildArticlePage(tpl, entry, settings).text;
        QCOMPARE(page, QByteArray("<title>Tomatoes \"red\"</title><meta content=\"Tomatoes &quot;red&quot;|Sun &amp; "
                                  "water\"><link href=\"https://example.org/notes/tom%20%26%20jerry.html\">tom &amp; "
                                  "jerry.html <time>2024-05-06</time>\r\n"));

        // No site address, no date known: no address, and today's date.
        entry.PageDate.clear();
        settings.SiteAddress.clear();
        const QByteArray plain = BuildArticlePage(prepareArticleTemplate("[%PAGEURL%] %PAGEDATE%"), entry, {}).text;
        QCOMPARE(plain, "[] " + QDate::currentDate().toString(Qt::ISODate).toLatin1() + "\r\n");
    }

    void articleTokenOfTheSameNameWins()
    {
        ArticleEntry entry;
        entry.Headline = "H";
        // The name is given without percent signs. PageDate is set as well, so the result shows
        // which of the two wins.
        entry.Tokens = {{"PAGEDATE", "spring 1999"}};
        entry.PageDate = "2024-05-06";
        QCOMPARE(BuildArticlePage(prepareArticleTemplate("%PAGEDATE%"), entry, {}).text, QByteArray("spring 1999\r\n"));
    }

    void dateFoundAgainInAWrittenPage_data()
    {
        QTest::addColumn<QByteArray>("templateText");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray tpl =
            "<h1>%MAINHEADLINE%</h1>\r\n<p>Published <time datetime=\"%PAGEDATE%\">%PAGEDATE%</time>";
        QTest::newRow("found") << tpl << QByteArray("<h1>X</h1>\r\n<p>Published <time datetime=\"2021-03-04\">...")
                               << QByteArray("2021-03-04");
        // The first match is followed by soon, which is no date, so the search goes on to the
        // next.
        QTest::newRow("an earlier look-alike is passed over")
            << tpl << QByteArray("<p>Published <time datetime=\"soon\"> <p>Published <time datetime=\"2021-03-04\">")
            << QByteArray("2021-03-04");
        QTest::newRow("no valid date") << tpl << QByteArray("<time datetime=\"2021-13-40\">") << QByteArray();
        // A date alone is not enough: it must follow the template's own text.
        QTest::newRow("page of another template") << tpl << QByteArray("<p>2021-03-04</p>") << QByteArray();
        // What stands before the date is a headline, which changes from page to page, so there is
        // no fixed text to search for.
        QTest::newRow("token right after another token: no anchor")
            << QByteArray("%MAINHEADLINE%%PAGEDATE%") << QByteArray("X2021-03-04") << QByteArray();
        QTest::newRow("token at the start of a line: no anchor")
            << QByteArray("a\r\n%PAGEDATE%") << QByteArray("a\r\n2021-03-04") << QByteArray();
    }
    void dateFoundAgainInAWrittenPage()
    {
        QFETCH(QByteArray, templateText);
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, expected);
        const ArticleTemplate tpl = prepareArticleTemplate(templateText);
        // Holds for the rows without an anchor too: such a template takes a date, but the date
        // cannot be found again in its pages.
        QVERIFY(tpl.TakesPageDate);
        QCOMPARE(PageTokens::dateInPage(page, tpl.PageDateAnchor), expected);
    }

    void templateWithoutTheTokensIsLeftAlone()
    {
        // %MAINHEADLINE% does not count as a page token, and case matters in token names:
        // %PageUrl% stays in the page as written.
        const ArticleTemplate tpl = prepareArticleTemplate("%MAINHEADLINE% %PageUrl%");
        QVERIFY(!tpl.TakesPageTokens);
        ArticleEntry entry;
        entry.Headline = "A \"b\"";
        QCOMPARE(BuildArticlePage(tpl, entry, {}).text, QByteArray("A \"b\" %PageUrl%\r\n"));
    }
};

QTEST_GUILESS_MAIN(PageTokensTest)
#include "PageTokensTest.moc"
