/*
 * Builds small sites with whole runs and compares the directory pages with pages put together here
 * from entry and listedPage. DirectorySite holds the project and its output folder, and build
 * takes the number of the first article and how many to make. What a directory needs to go on is
 * kept in project.continuation and carries over between two builds on the same site, so in the
 * tests with two builds their order matters. Some checks go below a full run: listEntry tests the
 * entry format alone, and errorsNameTheFile also calls BuildDirectoryPages itself.
 */
#include "DirectoryPages.h"

#include "DirectoryListEntry.h"
#include "DirectoryTestSupport.h"
#include "PageLinks.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The bar parts the name from the description; the tests that use this template leave the
// description empty, which gives [Articles|] under the default name. The lone LF at the end comes
// out as CR LF.
const QByteArray ListedTemplate = "[%MAPNAME%|%MAPDESCRIPTION%]%LISTOFARTICLES%[end]\n";
// Follows the list wherever the template asks for one, even when the list is empty; a template
// without the list gets none.
const QByteArray Anchor = "<a name=\"QRLDP\"></a>";

QByteArray entry(int n)
{
    return "<p><a href=\"article-" + QByteArray::number(n) + ".html\">Headline " + QByteArray::number(n) + "</a></p>";
}

// A directory page of ListedTemplate as the run leaves it: its entries, then the links to the other
// pages of the directory when there are any.
QByteArray listedPage(const QByteArray& entries, int position = 0, const QStringList& pages = {})
{
    // The links block appears from two pages up. The position counts from 0, so articles-2.html
    // has position 1 here.
    return "[Articles|]" + entries + (pages.size() >= 2 ? PageLinksBlock(position, pages) : QByteArray()) + Anchor +
           "[end]\r\n";
}

} // namespace

// The directory pages, built by whole generation runs.
class DirectoryPagesTest : public QObject
{
    Q_OBJECT

private slots:
    // Five articles two to a page, then a second build with two more continues on page 3.
    void continuesThePartlyFilledPage()
    {
        DirectorySite site(ListedTemplate);
        site.project.settings.NrArticles = 2;
        RunResult run = site.build(1, 5);
        QCOMPARE(run.outcome, RunOutcome::Completed);

        QStringList pages = {site.page(QStringLiteral("articles-1.html")), site.page(QStringLiteral("articles-2.html")),
                             site.page(QStringLiteral("articles-3.html"))};
        // A full page has CR LF after each entry, the last one too; a partly filled last page has
        // none, as pages[2] shows.
        QCOMPARE(readFile(pages[0]), listedPage(entry(1) + "\r\n" + entry(2) + "\r\n", 0, pages));
        QCOMPARE(readFile(pages[1]), listedPage(entry(3) + "\r\n" + entry(4) + "\r\n", 1, pages));
        QCOMPARE(readFile(pages[2]), listedPage(entry(5), 2, pages));
        QCOMPARE(run.state.DirectoryPagePaths, pages);
        QCOMPARE(run.state.LastDirectoryPageName, QStringLiteral("articles-3.html"));
        QCOMPARE(site.savedDirectoryPages().last(), QStringLiteral("articles-3.html"));
        // A reference, so the same c shows the new values after the second build.
        const ContinuationState& c = site.project.continuation;
        QCOMPARE(c.LHeadline, QStringLiteral("Articles"));
        // 3 is the number of the open page. The three lists below hold only what is on that page,
        // so the next build can write it again with more entries.
        QCOMPARE(c.LIndex, 3);
        QCOMPARE(c.HeadlineList, QByteArrayList({"Headline 5"}));
        QCOMPARE(c.FileNameList, QByteArrayList({"article-5.html"}));
        QCOMPARE(c.DescriptionList, QByteArrayList({"Description 5"}));
        // One headline for each page, the first on it: with two articles to a page these are 1, 3
        // and 5.
        QCOMPARE(site.project.FirstHeadlines, QByteArrayList({"Headline 1", "Headline 3", "Headline 5"}));
        QCOMPARE(site.project.LatestPageName, QByteArray("article-5.html"));

        // The name setting changed meanwhile: the continued directory keeps its name. Only the open
        // page and the new one are written; the earlier ones get their links renewed.
        site.project.settings.ArticleDirectoryName = QStringLiteral("renamed");
        run = site.build(6, 2);
        QCOMPARE(run.outcome, RunOutcome::Completed);
        // Added before the pages are compared, because the links on page 3 must now cover four
        // pages.
        pages.append(site.page(QStringLiteral("articles-4.html")));
        QCOMPARE(site.savedDirectoryPages(),
                 QStringList({QStringLiteral("articles-3.html"), QStringLiteral("articles-4.html")}));
        QCOMPARE(readFile(pages[2]), listedPage(entry(5) + "\r\n" + entry(6) + "\r\n", 2, pages));
        QCOMPARE(readFile(pages[3]), listedPage(entry(7), 3, pages));
        QCOMPARE(run.state.DirectoryPagePaths, pages);
        QCOMPARE(c.LIndex, 4);
        QCOMPARE(c.FileNameList, QByteArrayList({"article-7.html"}));
        QCOMPARE(site.project.FirstHeadlines, QByteArrayList({"Headline 1", "Headline 3", "Headline 5", "Headline 7"}));
        QCOMPARE(site.project.LatestPageName, QByteArray("article-7.html"));
    }

    // A last page that is exactly full is never written again with fewer entries: the next build
    // starts on the page after it, and every entry links its own article.
    void exactlyFullLastPageMovesOnToANewPage()
    {
        DirectorySite site(ListedTemplate);
        site.project.settings.NrArticles = 2;
        QCOMPARE(site.build(1, 4).outcome, RunOutcome::Completed);
        const ContinuationState& c = site.project.continuation;
        QCOMPARE(c.LHeadline, QStringLiteral("Articles"));
        // Four articles fill two pages, so this is the number of the next page, not yet written,
        // and the empty lists below say that there are no entries to carry over.
        QCOMPARE(c.LIndex, 3);
        QVERIFY(c.HeadlineList.isEmpty());
        QVERIFY(c.FileNameList.isEmpty());
        QVERIFY(c.DescriptionList.isEmpty());
        QCOMPARE(site.project.LatestPageName, QByteArray("article-4.html"));

        const RunResult run = site.build(5, 1);
        QCOMPARE(run.outcome, RunOutcome::Completed);
        const QStringList pages = {site.page(QStringLiteral("articles-1.html")),
                                   site.page(QStringLiteral("articles-2.html")),
                                   site.page(QStringLiteral("articles-3.html"))};
        // Page 2 is not among the saved pages, but its links are renewed: it is expected below
        // with three pages in the block instead of two.
        QCOMPARE(site.savedDirectoryPages(), QStringList({QStringLiteral("articles-3.html")}));
        QCOMPARE(run.state.DirectoryPagePaths, pages);
        QCOMPARE(readFile(pages[1]), listedPage(entry(3) + "\r\n" + entry(4) + "\r\n", 1, pages));
        QCOMPARE(readFile(pages[2]), listedPage(entry(5), 2, pages));
    }

    void namesAndNumbers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("startIndex");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("shownName");
        // An empty name falls back to "articles" in the file name and "Articles" in the text.
        QTest::newRow("empty") << QString() << 1 << QStringLiteral("articles-1.html") << QByteArray("Articles");
        QTest::newRow("title case") << QStringLiteral("my best articles") << 1
                                    << QStringLiteral("my-best-articles-1.html") << QByteArray("My Best Articles");
        // Only the first letter of a word is raised and the rest stays, so iPhone becomes IPhone,
        // while the file name is all lower case.
        QTest::newRow("capitals") << QStringLiteral("iPhone tips") << 1 << QStringLiteral("iphone-tips-1.html")
                                  << QByteArray("IPhone Tips");
        QTest::newRow("start at 0") << QString() << 0 << QStringLiteral("articles-0.html") << QByteArray("Articles");
        // The leading space is kept in both: as a hyphen in the file name and as a space in the
        // shown name.
        QTest::newRow("untrimmed") << QStringLiteral(" tips") << 1 << QStringLiteral("-tips-1.html")
                                   << QByteArray(" Tips");
    }

    void namesAndNumbers()
    {
        QFETCH(QString, name);
        QFETCH(int, startIndex);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, shownName);
        DirectorySite site(ListedTemplate);
        site.project.settings.ArticleDirectoryName = name;
        site.project.settings.StartIndex = startIndex;
        const RunResult run = site.build(1, 1);
        QCOMPARE(run.outcome, RunOutcome::Completed);
        QCOMPARE(run.state.LastDirectoryPageName, fileName);
        QVERIFY(site.pageText(fileName).startsWith(QByteArray('[' + shownName + '|')));
        QCOMPARE(site.project.continuation.LHeadline, QString::fromUtf8(shownName));
        // One article leaves the page open, so the number to go on from is still the first one.
        QCOMPARE(site.project.continuation.LIndex, startIndex);
    }

    // Tokens of the page description are replaced; text of the articles is put in as it stands.
    void entriesAndTokens()
    {
        DirectorySite site("%MAPDESCRIPTION%|%LISTOFARTICLES%|%LISTOFARTICLES%");
        site.project.settings.NrArticles = 5;
        site.project.settings.chkIncludeDescription = true;
        site.project.settings.MetaDescription = QStringLiteral("About %MAPNAME%");
        // The second article carries %MAPNAME% in its own text. It must come out unchanged, so no
        // token replacement may run over the list once it is in the page.
        site.project.FilesListBox = {site.writeArticle(1, "Headline 1", "Description 1"),
                                     site.writeArticle(2, "<b>%MAPNAME%</b>", "%MAPNAME% too")};
        QCOMPARE(site.buildListed().outcome, RunOutcome::Completed);
        // Two articles at five to a page do not fill it, so no line break stands between the
        // entries. The template asks for the list twice, and the anchor comes with it both times.
        const QByteArray list = "<p><a href=\"article-1.html\">Headline 1</a><br>Description 1</p>"
                                "<p><a href=\"article-2.html\"><b>%MAPNAME%</b></a><br>%MAPNAME% too</p>" +
                                Anchor;
        QCOMPARE(site.pageText(QStringLiteral("articles-1.html")), "About Articles|" + list + '|' + list + "\r\n");
    }

    // The entry format that directory pages and the linked page share; what is written reads back.
    void listEntry_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("with description") << QByteArray("Dogs") << QByteArray("All about dogs")
                                          << QByteArray("<p><a href=\"a.html\">Dogs</a><br>All about dogs</p>");
        QTest::newRow("empty description: no break")
            << QByteArray("Dogs") << QByteArray() << QByteArray("<p><a href=\"a.html\">Dogs</a></p>");
        QTest::newRow("empty text") << QByteArray() << QByteArray() << QByteArray("<p><a href=\"a.html\"></a></p>");
        QTest::newRow("markup in the text") << QByteArray("<b>A</b> \"B\"") << QByteArray("d")
                                            << QByteArray("<p><a href=\"a.html\"><b>A</b> \"B\"</a><br>d</p>");
    }

    void listEntry()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, description);
        QFETCH(QByteArray, expected);
        const QByteArray written = ListEntry("a.html", text, description);
        QCOMPARE(written, expected);
        // With a heading before it and a second entry after it, FindListEntry has to find the
        // first entry and ListEntryTextAt has to stop at the end of that link. In the markup row
        // the text runs on past the closing b tag to the closing a tag.
        const QByteArray page = "<h1>x</h1>" + written + ListEntry("b.html", "Second");
        QCOMPARE(ListEntryTextAt(page, FindListEntry(page)), text);
    }

    // All articles had too few lines: the page is still written, with an empty list.
    void nothingToListStillWritesAPage()
    {
        DirectorySite site(ListedTemplate);
        site.project.FilesListBox = {site.path(QStringLiteral("short.txt"))};
        // One line is too few for an article, so the list stays empty although FilesListBox is
        // not.
        writeFile(site.project.FilesListBox[0], "only a headline\n");
        QCOMPARE(site.buildListed().outcome, RunOutcome::Completed);
        QCOMPARE(site.pageText(QStringLiteral("articles-1.html")), listedPage(QByteArray()));
        QCOMPARE(site.project.FirstHeadlines, QByteArrayList({QByteArray()}));
        QVERIFY(site.project.LatestPageName.isEmpty());
    }

    void templateWithoutListGetsNoAnchor()
    {
        // Holds a lone CR, a lone LF and no final break; all three places come out as CR LF.
        DirectorySite site("<html>\r<body>%MAPNAME%</body>\n</html>");
        QCOMPARE(site.build(1, 1).outcome, RunOutcome::Completed);
        QCOMPARE(site.pageText(QStringLiteral("articles-1.html")),
                 QByteArray("<html>\r\n<body>Articles</body>\r\n</html>\r\n"));
    }

    // The page keeps the template's form: UTF-16 with a byte-order mark, or 8-bit.
    void utf16TemplateGivesUtf16Pages()
    {
        DirectorySite site(utf16le(QStringLiteral("Caf\u00e9 %MAPNAME%\n%LISTOFARTICLES%")));
        QCOMPARE(site.build(1, 1).outcome, RunOutcome::Completed);
        const QString expected = QStringLiteral("Caf\u00e9 Articles\r\n") + QString::fromLatin1(entry(1)) +
                                 QString::fromLatin1(Anchor) + QStringLiteral("\r\n");
        QCOMPARE(site.pageText(QStringLiteral("articles-1.html")), utf16le(expected));
    }

    // Scheduling only: nothing is written, and the project's continuation and prefix counter stay as
    // they were, since the scheduled turns start from them.
    void scheduleOnlyWritesNothing()
    {
        DirectorySite site(ListedTemplate);
        site.project.settings.NrArticles = 2;
        // With the schedule on and a ProcessAndUpload start, this run only plans.
        site.project.settings.chkEnableSchedule = true;
        site.project.settings.Prefix = 5;
        const RunResult run = site.build(1, 3, RunStart::ProcessAndUpload);
        QCOMPARE(run.outcome, RunOutcome::Completed);
        QVERIFY(run.state.ScheduleOnly);
        QVERIFY(QDir(site.out).isEmpty());
        // Three articles at two to a page make two pages: the paths are worked out although no
        // page is written.
        QCOMPARE(run.state.DirectoryPagePaths.size(), 2);
        QCOMPARE(site.project.LatestPageName, QByteArray("article-3.html"));
        const ContinuationState& c = site.project.continuation;
        QVERIFY(!c.AddToLast);
        QCOMPARE(c.LIndex, 0);
        QVERIFY(c.HeadlineList.isEmpty() && c.FileNameList.isEmpty() && c.PageFirstHeadlines.isEmpty());
        QCOMPARE(site.project.settings.Prefix, 5);
        // ADPage and LatestPageName are set even by such a run, unlike the continuation and
        // Prefix.
        QCOMPARE(site.project.ADPage, site.page(QStringLiteral("articles-1.html")));
    }

    void errorsNameTheFile()
    {
        DirectorySite site(ListedTemplate);
        QVERIFY(QDir().mkpath(site.page(QStringLiteral("articles-1.html")))); // a folder in the way
        QCOMPARE(site.build(1, 3).outcome, RunOutcome::Failed);
        QVERIFY2(site.host.messageTexts().last().contains(QStringLiteral("articles-1.html")),
                 qPrintable(site.host.messageTexts().last()));

        // The run's checks catch a missing template first; the phase names it as well.
        site.project.settings.DirectoryTemplate = site.path(QStringLiteral("no-such-template.html"));
        RunState state;
        // The phase is called outside a run here, so the output folder is put into the state by
        // hand.
        state.OutputFolder = site.out;
        QString error;
        QVERIFY(!BuildDirectoryPages(site.project, state, site.host, &error));
        QVERIFY2(error.contains(QStringLiteral("no-such-template.html")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(DirectoryPagesTest)
#include "DirectoryPagesTest.moc"
