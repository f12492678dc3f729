/*
 * Checks how generated content is put between a pair of comment markers in an existing page, and
 * what that content is. The first tests work on plain byte arrays: WithMarkedBlock() does the
 * replacing, DirectoryListContent() and LatestBlockContent() make the text. The others go through
 * files with LinkPageToDirectory(), which writes a copy to the output folder, and UpdateLatest(),
 * which rewrites the page where it is. No generation run takes place, so each test fills in the
 * Project and RunState fields it needs.
 */
#include "MarkedBlock.h"

#include "DirectoryTestSupport.h"
#include "LatestBlock.h"
#include "LinkedPage.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// Spelled in capitals, as the markers are written out, even where the source page has them in
// lower case.
constexpr const char* Start = "<!-- %LISTOFDIRECTORIES% -->";
constexpr const char* End = "<!-- %ENDLISTOFDIRECTORIES% -->";
} // namespace

class MarkedBlockTest : public QObject
{
    Q_OBJECT

private slots:
    void replacing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("old content replaced") << QByteArray("a<!-- %LATEST% -->old\r\nstuff<!-- %ENDLATEST% -->b\r\n")
                                              << QByteArray("a<!-- %LATEST% -->NEW<!-- %ENDLATEST% -->b\r\n");
        // Markers are found in either case but are themselves rewritten, so the page ends up with
        // the spelling passed by the caller.
        QTest::newRow("lower-case markers come out in capitals")
            << QByteArray("a<!-- %latest% -->old<!-- %EndLatest% -->b")
            << QByteArray("a<!-- %LATEST% -->NEW<!-- %ENDLATEST% -->b");
        QTest::newRow("first block only")
            << QByteArray("<!-- %LATEST% -->1<!-- %ENDLATEST% --><!-- %LATEST% -->2<!-- %ENDLATEST% -->")
            << QByteArray("<!-- %LATEST% -->NEW<!-- %ENDLATEST% --><!-- %LATEST% -->2<!-- %ENDLATEST% -->");
        // Without a start marker the text comes back unchanged, even though an end marker is
        // there.
        QTest::newRow("no start marker") << QByteArray("a<!-- %ENDLATEST% -->b")
                                         << QByteArray("a<!-- %ENDLATEST% -->b");
        // Letter case may differ, but the blanks inside the comment are part of the marker, so
        // this page counts as having none.
        QTest::newRow("marker spacing must match")
            << QByteArray("a<!--%LATEST%-->b") << QByteArray("a<!--%LATEST%-->b");
        // The end marker is added right after the new content and the rest of the page follows it.
        // Replacing up to the end of the text would delete the user's page.
        QTest::newRow("no end marker: nothing after the start is lost")
            << QByteArray("a<!-- %LATEST% -->keep\r\nthis\r\n")
            << QByteArray("a<!-- %LATEST% -->NEW<!-- %ENDLATEST% -->keep\r\nthis\r\n");
        // An end marker counts only after the start marker. The earlier one stays where it is, and
        // the block is closed with a new one as if none had been found.
        QTest::newRow("end marker only before the start")
            << QByteArray("<!-- %ENDLATEST% -->a<!-- %LATEST% -->b")
            << QByteArray("<!-- %ENDLATEST% -->a<!-- %LATEST% -->NEW<!-- %ENDLATEST% -->b");
    }

    void replacing()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(WithMarkedBlock(text, "<!-- %LATEST% -->", "<!-- %ENDLATEST% -->", "NEW"), expected);
    }

    void directoryList_data()
    {
        QTest::addColumn<bool>("useFileNameTitles");
        QTest::addColumn<QByteArray>("expected");
        // The title comes from the file name: the extension goes, the hyphen becomes a blank and
        // the first letter is raised, so "articles-1.html" gives "Articles 1".
        QTest::newRow("page names") << true
                                    << QByteArray("<p><a href=\"articles-1.html\">Articles 1</a></p> "
                                                  "<p><a href=\"articles-2.html\">Articles 2</a></p> "
                                                  "<p><a href=\"articles-3.html\">Articles 3</a></p>");
        // Two headlines are passed for three pages. The empty second and the absent third both
        // give a link without text, so no page drops out and nothing is read past the end of the
        // list.
        QTest::newRow("first headlines") << false
                                         << QByteArray("<p><a href=\"articles-1.html\">Dogs</a></p> "
                                                       "<p><a href=\"articles-2.html\"></a></p> "
                                                       "<p><a href=\"articles-3.html\"></a></p>");
    }

    void directoryList()
    {
        QFETCH(bool, useFileNameTitles);
        QFETCH(QByteArray, expected);
        const QStringList paths = {QStringLiteral("/s/articles-1.html"), QStringLiteral("/s/articles-2.html"),
                                   QStringLiteral("/s/articles-3.html")};
        QCOMPARE(DirectoryListContent(paths, {"Dogs", ""}, useFileNameTitles), expected);
        // No pages give empty content in both modes.
        QCOMPARE(DirectoryListContent({}, {}, useFileNameTitles), QByteArray());
    }

    // The linked page is copied into the output folder with the list; the source stays as it was.
    void linkedPageIsACopyWithTheList()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        Project project;
        // The source lies outside the output folder, so the copy has the same file name without
        // overwriting it.
        project.settings.LinkToAD = dir.filePath(QStringLiteral("home.html"));
        project.settings.chkUseADPN = false;
        project.settings.chkUseHD = true;
        project.FirstHeadlines = {"First", "Second"};
        // Lower-case markers, bare line breaks and no final break: the copy must have capitals,
        // \r\n and a closing break, while the source keeps its bytes.
        const QByteArray source = "<html>\n<!-- %listofdirectories% -->old<!-- %endlistofdirectories% -->\n</html>";
        writeFile(project.settings.LinkToAD, source);
        RunState state;
        state.OutputFolder = out;
        state.DirectoryPagePaths = {out + QStringLiteral("/a-1.html"), out + QStringLiteral("/a-2.html")};
        QString error;
        QVERIFY2(LinkPageToDirectory(project, state, &error), qPrintable(error));
        QCOMPARE(readFile(out + QStringLiteral("/home.html")),
                 "<html>\r\n" + QByteArray(Start) +
                     "<p><a href=\"a-1.html\">First</a></p> <p><a href=\"a-2.html\">Second</a></p>" + End +
                     "\r\n</html>\r\n");
        QCOMPARE(readFile(project.settings.LinkToAD), source);

        // No directory pages: the copy is still written, with nothing between the markers.
        state.DirectoryPagePaths.clear();
        // FirstHeadlines still holds two items here, so this also shows that the number of links
        // follows the page paths and not the headlines.
        QVERIFY2(LinkPageToDirectory(project, state, &error), qPrintable(error));
        QCOMPARE(readFile(out + QStringLiteral("/home.html")),
                 "<html>\r\n" + QByteArray(Start) + End + "\r\n</html>\r\n");
    }

    void latestContent()
    {
        Project project;
        project.LatestPageName = "dog-care.html";
        project.LatestHeadline = "Dog Care";
        project.LatestParagraph = "Dogs need care.";
        // The path passed in is not used while LatestPageName is set: both links go to
        // dog-care.html, not other.html.
        QCOMPARE(LatestBlockContent(project, {QStringLiteral("/out/other.html")}),
                 QByteArray("<a href=\"dog-care.html\">Dog Care</a><br>Dogs need care."
                            "<a href=\"dog-care.html\">More...</a><br>"));
        // No directory page listed the newest article: the links go to its own page.
        project.LatestPageName.clear();
        // Of the paths given, the last one counts as the newest, and only its file name goes into
        // the links.
        QCOMPARE(LatestBlockContent(project, {QStringLiteral("/out/first.html"), QStringLiteral("/out/newest.html")}),
                 QByteArray("<a href=\"newest.html\">Dog Care</a><br>Dogs need care."
                            "<a href=\"newest.html\">More...</a><br>"));
    }

    // The page is updated in place and keeps its encoding; a page without markers keeps its text.
    void updateLatestInPlace()
    {
        QTemporaryDir dir;
        Project project;
        project.LatestPageName = "new.html";
        project.LatestHeadline = "New";
        project.LatestParagraph = "P.";
        const QString utf16Page = dir.filePath(QStringLiteral("index.html"));
        // Combines a letter outside ASCII, a bare \r and markers in mixed case, so one file shows
        // that the encoding is kept, breaks become \r\n and markers are capitalised.
        writeFile(utf16Page, utf16le(QStringLiteral("\u00e9\r<!-- %Latest% -->old<!-- %EndLatest% -->\n")));
        const QString plainPage = dir.filePath(QStringLiteral("plain.html"));
        writeFile(plainPage, "no\nmarkers");
        QString error;
        QVERIFY2(UpdateLatest(project, utf16Page, {}, &error), qPrintable(error));
        QVERIFY2(UpdateLatest(project, plainPage, {}, &error), qPrintable(error));
        QCOMPARE(readFile(utf16Page),
                 utf16le(QStringLiteral("\u00e9\r\n<!-- %LATEST% --><a href=\"new.html\">New</a><br>P.<a "
                                        "href=\"new.html\">More...</a><br><!-- %ENDLATEST% -->\r\n")));
        // The words stay, but the file is still written again: its bare break becomes \r\n and a
        // final one is added.
        QCOMPARE(readFile(plainPage), QByteArray("no\r\nmarkers\r\n"));

        // A page that cannot be read gives false and a message with its name.
        QVERIFY(!UpdateLatest(project, dir.filePath(QStringLiteral("missing.html")), {}, &error));
        QVERIFY2(error.contains(QStringLiteral("missing.html")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(MarkedBlockTest)
#include "MarkedBlockTest.moc"
