/*
 * Runs two builds in a row on one site with an index page that links to the directory, then checks
 * the directory pages, the project and the index page together. The second build works from the
 * continuation, first headlines and page paths left by the first, so the two calls cannot be
 * swapped or given separate sites. Expected pages are written out in full here, with only the
 * links block taken from PageLinksBlock().
 */
#include "DirectoryTestSupport.h"
#include "PageLinks.h"

#include <QTemporaryDir>
#include <QTest>

// Whole generation runs with the directory phases: what a user sees after two builds.
class DirectoryRunTest : public QObject
{
    Q_OBJECT

private slots:
    void twoBuildsMakeOneLinkedDirectory()
    {
        DirectorySite site("<h1>%MAPNAME%</h1>\n%LISTOFARTICLES%\n");
        Project& project = site.project;
        project.settings.NrArticles = 2;
        project.settings.chkLinkToAD = true;
        // With this pair of settings the index page shows the first headline of each directory
        // page as link text, not a title made from the file name.
        project.settings.chkUseADPN = false;
        project.settings.chkUseHD = true;
        project.settings.LinkToAD = site.path(QStringLiteral("index.html"));
        writeFile(project.settings.LinkToAD,
                  "<body>\n<!-- %LISTOFDIRECTORIES% -->\n<!-- %ENDLISTOFDIRECTORIES% -->\n</body>\n");
        QCOMPARE(site.build(1, 5).outcome, RunOutcome::Completed);
        const QString out = site.out + u'/';
        // After the build this is the last directory page, the one still open with article 5.
        QCOMPARE(project.ADPage, out + QStringLiteral("articles-3.html"));
        QCOMPARE(project.LatestPageName, QByteArray("article-5.html"));
        QStringList pages = {out + QStringLiteral("articles-1.html"), out + QStringLiteral("articles-2.html"),
                             out + QStringLiteral("articles-3.html")};
        QCOMPARE(readFile(pages[2]), "<h1>Articles</h1>\r\n<p><a href=\"article-5.html\">Headline 5</a></p>" +
                                         PageLinksBlock(2, pages) + "<a name=\"QRLDP\"></a>\r\n");

        QCOMPARE(site.build(6, 2).outcome, RunOutcome::Completed);
        pages.append(out + QStringLiteral("articles-4.html"));
        QCOMPARE(project.ADPage, out + QStringLiteral("articles-4.html"));
        QCOMPARE(project.continuation.LIndex, 4);
        QCOMPARE(project.continuation.HeadlineList, QByteArrayList({"Headline 7"}));
        // Page 1 was filled by the first build, but its links must now reach page 4.
        QCOMPARE(readFile(pages[0]), "<h1>Articles</h1>\r\n<p><a href=\"article-1.html\">Headline 1</a></p>\r\n"
                                     "<p><a href=\"article-2.html\">Headline 2</a></p>\r\n" +
                                         PageLinksBlock(0, pages) + "<a name=\"QRLDP\"></a>\r\n");
        QCOMPARE(readFile(pages[2]), "<h1>Articles</h1>\r\n<p><a href=\"article-5.html\">Headline 5</a></p>\r\n"
                                     "<p><a href=\"article-6.html\">Headline 6</a></p>\r\n" +
                                         PageLinksBlock(2, pages) + "<a name=\"QRLDP\"></a>\r\n");
        // This is the copy in the output folder; the source lies one folder up. The line break
        // between the markers is replaced along with the old content, so both markers end up on
        // one line. Pages 1 to 3 are listed with headlines remembered from the first build.
        QCOMPARE(readFile(out + QStringLiteral("index.html")),
                 QByteArray("<body>\r\n<!-- %LISTOFDIRECTORIES% --><p><a href=\"articles-1.html\">Headline 1</a></p> "
                            "<p><a href=\"articles-2.html\">Headline 3</a></p> "
                            "<p><a href=\"articles-3.html\">Headline 5</a></p> "
                            "<p><a href=\"articles-4.html\">Headline 7</a></p><!-- %ENDLISTOFDIRECTORIES% -->\r\n"
                            "</body>\r\n"));
    }
};

QTEST_GUILESS_MAIN(DirectoryRunTest)
#include "DirectoryRunTest.moc"
