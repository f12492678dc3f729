/*
 * Checks what happens when a directory of article links is built in several runs. Each test sets
 * up a DirectorySite with a page template, builds some articles, builds more that carry on from
 * them, and then compares the pages written and the state kept in the project. The first headline
 * of each page is followed most closely, since the linked page lists the directory pages by it. A
 * last test feeds page text straight to the function that reads such a headline back.
 */
#include "DirectoryContinuation.h"
#include "DirectoryTestSupport.h"
#include "PageLinks.h"
#include "ProjectFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class ContinuationTest : public QObject
{
    Q_OBJECT

private slots:
    // After a continuation build every page of the directory links to every other one, and the
    // linked page lists them all with the first headline of each.
    void continuationRelinksTheWholeDirectory()
    {
        DirectorySite site("<h1>%MAPNAME%</h1>\n<div>%LISTOFARTICLES%</div>\n");
        Project& project = site.project;
        // With two articles to a page, 1 to 3 fill the first page and begin the second. In the
        // next build, 4 completes the second page and 5 opens the third, hence the first headlines
        // 1, 3 and 5.
        project.settings.NrArticles = 2;
        project.settings.chkLinkToAD = true;
        project.settings.chkUseADPN = false;
        project.settings.chkUseHD = true;
        project.settings.LinkToAD = site.path(QStringLiteral("home.html"));
        // The linked page must exist before the build, because the list goes between its two
        // markers. They stay in place, so the next build can replace the list.
        writeFile(project.settings.LinkToAD, "<!-- %LISTOFDIRECTORIES% --><!-- %ENDLISTOFDIRECTORIES% -->");

        QCOMPARE(site.build(1, 3).outcome, RunOutcome::Completed);
        RunResult run = site.build(4, 2);
        QCOMPARE(run.outcome, RunOutcome::Completed);

        const QStringList pages = {site.page(QStringLiteral("articles-1.html")),
                                   site.page(QStringLiteral("articles-2.html")),
                                   site.page(QStringLiteral("articles-3.html"))};
        QCOMPARE(run.state.DirectoryPagePaths, pages);
        QCOMPARE(run.state.LastDirectoryPageName, QStringLiteral("articles-3.html"));
        QCOMPARE(project.FirstHeadlines, QByteArrayList({"Headline 1", "Headline 3", "Headline 5"}));
        QCOMPARE(readFile(pages[0]), "<h1>Articles</h1>\r\n<div><p><a href=\"article-1.html\">Headline 1</a></p>\r\n"
                                     "<p><a href=\"article-2.html\">Headline 2</a></p>\r\n" +
                                         PageLinksBlock(0, pages) + "<a name=\"QRLDP\"></a></div>\r\n");
        // The last page holds a single article. The number given to PageLinksBlock is the page's
        // place in the list, counted from 0.
        QCOMPARE(readFile(pages[2]), "<h1>Articles</h1>\r\n<div><p><a href=\"article-5.html\">Headline 5</a></p>" +
                                         PageLinksBlock(2, pages) + "<a name=\"QRLDP\"></a></div>\r\n");
        QCOMPARE(site.pageText(QStringLiteral("home.html")),
                 QByteArray("<!-- %LISTOFDIRECTORIES% --><p><a href=\"articles-1.html\">Headline 1</a></p> "
                            "<p><a href=\"articles-2.html\">Headline 3</a></p> "
                            "<p><a href=\"articles-3.html\">Headline 5</a></p><!-- %ENDLISTOFDIRECTORIES% -->\r\n"));

        // A missing earlier page is passed over, and a build that only schedules still relinks the
        // pages that exist.
        QVERIFY(QFile::remove(pages[0]));
        // Article 6 completes the third page and 7 opens a fourth, which is in the list of pages
        // although this run only schedules.
        project.settings.chkEnableSchedule = true;
        run = site.build(6, 2, RunStart::ProcessAndUpload);
        QCOMPARE(run.outcome, RunOutcome::Completed);
        QVERIFY(run.state.ScheduleOnly);
        QCOMPARE(run.state.DirectoryPagePaths,
                 QStringList({pages[1], pages[2], site.page(QStringLiteral("articles-4.html"))}));
        // With the first page gone, articles-2.html moves up to place 0, and its links must be
        // built from the shortened list.
        QVERIFY(readFile(pages[1]).contains(PageLinksBlock(0, run.state.DirectoryPagePaths)));
    }

    // The earlier pages of a continued directory are listed on the linked page with the first headline
    // each had when it was built. The project keeps them (and keeps them through its file), so neither
    // a link in front of the list, nor a description changed since, nor a headline holding HTML can
    // make them wrong. A project saved before they were kept reads them back out of the pages.
    void earlierPagesKeepTheirFirstHeadlines_data()
    {
        QTest::addColumn<QByteArray>("directoryTemplate");
        QTest::addColumn<QByteArray>("firstHeadline");
        QTest::addColumn<QByteArray>("laterDescription");
        QTest::addColumn<bool>("keptInProject");

        const QByteArray plain = "<h1>%MAPNAME%</h1>\n<div>%LISTOFARTICLES%</div>\n";
        // A link in front of the list looks much like an entry, and "Home" must not be taken for
        // the first headline.
        QTest::newRow("navigation link before the list")
            << QByteArray("<p><a href=\"index.html\">Home</a></p>\n<div>%LISTOFARTICLES%</div>\n")
            << QByteArray("Headline 1") << QByteArray() << true;
        // The new description alters the template text in front of the list and brings a link of
        // its own, while the first page still holds the old text.
        QTest::newRow("description changed since")
            << QByteArray("<meta content=\"%MAPDESCRIPTION%\"><p><a href=\"/\">%MAPDESCRIPTION%</a></p>"
                          "%LISTOFARTICLES%\n")
            << QByteArray("Headline 1") << QByteArray("All about <a href=\"x\">cats</a>") << true;
        // The headline contains a link, so reading it back up to the first closing tag would cut
        // it short.
        QTest::newRow("headline holding HTML")
            << plain << QByteArray("<b>Big</b> <a href=\"dogs.html\">dogs</a> today") << QByteArray() << true;
        QTest::newRow("older project: read from the page")
            << plain << QByteArray("Headline 1") << QByteArray() << false;
    }

    void earlierPagesKeepTheirFirstHeadlines()
    {
        QFETCH(QByteArray, directoryTemplate);
        QFETCH(QByteArray, firstHeadline);
        QFETCH(QByteArray, laterDescription);
        QFETCH(bool, keptInProject);
        DirectorySite site(directoryTemplate);
        Project& project = site.project;
        project.settings.NrArticles = 2;
        project.settings.MetaDescription = QStringLiteral("About dogs");
        project.settings.chkLinkToAD = true;
        project.settings.chkUseADPN = false;
        project.settings.chkUseHD = true;
        project.settings.LinkToAD = site.path(QStringLiteral("home.html"));
        writeFile(project.settings.LinkToAD, "<!-- %LISTOFDIRECTORIES% --><!-- %ENDLISTOFDIRECTORIES% -->");

        project.FilesListBox = {site.writeArticle(1, firstHeadline, "Description 1"),
                                site.writeArticle(2, "Headline 2", "Description 2"),
                                site.writeArticle(3, "Headline 3", "Description 3")};
        QCOMPARE(site.buildListed().outcome, RunOutcome::Completed);
        // Just page 1 is recorded, as it is full. Page 2 holds only Headline 3 so far and joins
        // the map after the next build, as the last check shows.
        QCOMPARE(project.continuation.PageFirstHeadlines, (QMap<int, QByteArray>{{1, firstHeadline}}));

        // Saved and loaded again, as between two sessions.
        const QString projectPath = site.path(QStringLiteral("site.prj"));
        QVERIFY(SaveProject(project, projectPath, site.host));
        // The name project refers to the site's own project, so this empties the very one the next
        // build uses. Whatever that build needs must come back through LoadProject.
        project = Project();
        QVERIFY(LoadProject(project, projectPath, site.host));
        if (!keptInProject) {
            // An empty map stands for a project saved without these headlines, so the first one
            // has to be read out of articles-1.html.
            project.continuation.PageFirstHeadlines.clear();
        }
        // This has to come after loading, which would put the saved "About dogs" back.
        if (!laterDescription.isEmpty()) {
            project.settings.MetaDescription = QString::fromUtf8(laterDescription);
        }

        QCOMPARE(site.build(4, 2).outcome, RunOutcome::Completed);
        QCOMPARE(project.FirstHeadlines, (QByteArrayList{firstHeadline, "Headline 3", "Headline 5"}));
        // The headline is put into the link as it is, with its HTML unescaped.
        QCOMPARE(site.pageText(QStringLiteral("home.html")),
                 "<!-- %LISTOFDIRECTORIES% --><p><a href=\"articles-1.html\">" + firstHeadline +
                     "</a></p> <p><a href=\"articles-2.html\">Headline 3</a></p> "
                     "<p><a href=\"articles-3.html\">Headline 5</a></p><!-- %ENDLISTOFDIRECTORIES% -->\r\n");
        QCOMPARE(project.continuation.PageFirstHeadlines,
                 (QMap<int, QByteArray>{{1, firstHeadline}, {2, "Headline 3"}}));
    }

    void firstHeadline_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("expected");
        // The page has CR LF where the template text has a bare LF, and the two must still match.
        // The navigation link is then passed over as part of that text.
        QTest::newRow("after the template text")
            << QByteArray("<p><a href=\"x\">Nav</a></p>\r\n<div><p><a href=\"a.html\">First</a><br>D</p>")
            << QByteArray("<p><a href=\"x\">Nav</a></p>\n<div>") << QByteArray("First");
        // The template text ends in CR while the page goes on with LF, so the search must cope
        // with a break that is cut in two.
        QTest::newRow("template text ends a line")
            << QByteArray("<h1>T</h1>\r\n<p><a href=\"a.html\">First</a></p>\r\n") << QByteArray("<h1>T</h1>\r")
            << QByteArray("First");
        // The anchor after the template text has a name but is no entry, so the result is empty.
        QTest::newRow("empty list") << QByteArray("<div><a name=\"QRLDP\"></a></div>") << QByteArray("<div>")
                                    << QByteArray();
        // The text "<h1>" is nowhere in this page, so there is no place to start from, and the
        // first entry of the whole page is taken.
        QTest::newRow("template changed: first entry of the page")
            << QByteArray("<h2>Other</h2><p><a href=\"a.html\">First</a></p>") << QByteArray("<h1>")
            << QByteArray("First");
    }

    void firstHeadline()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, expected);
        QCOMPARE(FirstHeadlineOfPage(page, &before), expected);
    }
};

QTEST_GUILESS_MAIN(ContinuationTest)
#include "ContinuationTest.moc"
