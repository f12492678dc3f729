#include "DirectoryContinuation.h"
#include "DirectoryTestSupport.h"
#include "PageLinks.h"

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
        project.settings.NrArticles = 2;
        project.settings.chkLinkToAD = true;
        project.settings.chkUseADPN = false;
        project.settings.chkUseHD = true;
        project.settings.LinkToAD = site.path(QStringLiteral("home.html"));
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
        QCOMPARE(readFile(pages[2]), "<h1>Articles</h1>\r\n<div><p><a href=\"article-5.html\">Headline 5</a></p>" +
                                         PageLinksBlock(2, pages) + "<a name=\"QRLDP\"></a></div>\r\n");
        QCOMPARE(site.pageText(QStringLiteral("home.html")),
                 QByteArray("<!-- %LISTOFDIRECTORIES% --><p><a href=\"articles-1.html\">Headline 1</a></p> "
                            "<p><a href=\"articles-2.html\">Headline 3</a></p> "
                            "<p><a href=\"articles-3.html\">Headline 5</a></p><!-- %ENDLISTOFDIRECTORIES% -->\r\n"));

        // A missing earlier page is passed over, and a build that only schedules still relinks the
        // pages that exist.
        QVERIFY(QFile::remove(pages[0]));
        project.settings.chkEnableSchedule = true;
        run = site.build(6, 2, RunStart::ProcessAndUpload);
        QCOMPARE(run.outcome, RunOutcome::Completed);
        QVERIFY(run.state.ScheduleOnly);
        QCOMPARE(run.state.DirectoryPagePaths,
                 QStringList({pages[1], pages[2], site.page(QStringLiteral("articles-4.html"))}));
        QVERIFY(readFile(pages[1]).contains(PageLinksBlock(0, run.state.DirectoryPagePaths)));
    }

    void firstHeadline_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("after the template text")
            << QByteArray("<p><a href=\"x\">Nav</a></p>\r\n<div><p><a href=\"a.html\">First</a><br>D</p>")
            << QByteArray("<p><a href=\"x\">Nav</a></p>\n<div>") << QByteArray("First");
        QTest::newRow("template text ends a line")
            << QByteArray("<h1>T</h1>\r\n<p><a href=\"a.html\">First</a></p>\r\n") << QByteArray("<h1>T</h1>\r")
            << QByteArray("First");
        QTest::newRow("empty list") << QByteArray("<div><a name=\"QRLDP\"></a></div>") << QByteArray("<div>")
                                    << QByteArray();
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
