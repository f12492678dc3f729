/*
 * Checks the numbered links between directory pages at three levels. PageLinksBlock() makes the
 * block, WithPageLinks() puts it into page text, and WritePageLinks() does so in a file. The last
 * test ties in LinkedPageBytes(), which gives the finished bytes in one go and must agree with
 * writing the page first and linking it afterwards. The page anchor and the links anchor are what
 * make placing and replacing possible, so the tests vary their case, number and absence.
 */
#include "PageLinks.h"

#include "DirectoryTestSupport.h"
#include "TextFile.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// Full paths on purpose: the links must hold only the file names, because the pages lie in one
// folder.
const QStringList ThreePages = {QStringLiteral("/site/articles-1.html"), QStringLiteral("/site/articles-2.html"),
                                QStringLiteral("/site/articles-3.html")};
constexpr const char* LinksAnchor = "<a name=\"QRLLinks\"></a>";
} // namespace

class PageLinksTest : public QObject
{
    Q_OBJECT

private slots:
    // The position counts from 0 and the shown numbers from 1. Position 1 of three is therefore
    // shown as a plain [2], with links around it.
    void block_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QByteArray>("items");
        QTest::newRow("first of three") << 0 << ThreePages
                                        << QByteArray("[1] <a href=\"articles-2.html\">[2]</a> "
                                                      "<a href=\"articles-3.html\">[3]</a>");
        QTest::newRow("middle") << 1 << ThreePages
                                << QByteArray("<a href=\"articles-1.html\">[1]</a> [2] "
                                              "<a href=\"articles-3.html\">[3]</a>");
        QTest::newRow("last") << 2 << ThreePages
                              << QByteArray("<a href=\"articles-1.html\">[1]</a> "
                                            "<a href=\"articles-2.html\">[2]</a> [3]");
        // A lone page still gets a block here. Leaving the links out for a directory of one page
        // is up to the caller.
        QTest::newRow("single") << 0 << QStringList({ThreePages.first()}) << QByteArray("[1]");
    }

    void block()
    {
        QFETCH(int, position);
        QFETCH(QStringList, paths);
        QFETCH(QByteArray, items);
        // One side of the first + has to be a QByteArray, since two character pointers cannot be
        // added.
        QCOMPARE(PageLinksBlock(position, paths), LinksAnchor + QByteArray("<p>") + items + "</p>");
    }

    void placing_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray b = "<a name=\"QRLLinks\"></a><p>NEW</p>";
        QTest::newRow("before the anchor") << QByteArray("<body>list<a name=\"QRLDP\"></a></body>\r\n")
                                           << "<body>list" + b + "<a name=\"QRLDP\"></a></body>\r\n";
        // The old block is found by its own anchor and removed up to the end of its paragraph, so
        // linking again does not pile up blocks.
        QTest::newRow("old block replaced")
            << QByteArray("list<a name=\"QRLLinks\"></a><p>OLD</p><a name=\"QRLDP\"></a>end\r\n")
            << "list" + b + "<a name=\"QRLDP\"></a>end\r\n";
        // Both anchors are found in any case. The old links anchor is replaced with the new
        // spelling, while the page's own anchor keeps the spelling it had.
        QTest::newRow("anchors in lower case")
            << QByteArray("list<A NAME=\"qrllinks\"></A><p>OLD</p><a name=\"qrldp\"></a>end\r\n")
            << "list" + b + "<a name=\"qrldp\"></a>end\r\n";
        // A template that uses the list token twice gives two anchors, but the links go in only
        // once, before the first.
        QTest::newRow("first anchor counts") << QByteArray("a<a name=\"QRLDP\"></a>b<a name=\"QRLDP\"></a>\r\n")
                                             << "a" + b + "<a name=\"QRLDP\"></a>b<a name=\"QRLDP\"></a>\r\n";
        // With no anchor to go by, the block goes to the very start, even before the html tag. The
        // next row shows that it is found and replaced there too.
        QTest::newRow("no anchor: at the start") << QByteArray("<html>\r\n</html>\r\n") << b + "<html>\r\n</html>\r\n";
        QTest::newRow("no anchor, old block at the start")
            << QByteArray("<a name=\"QRLLinks\"></a><p>OLD</p><html>\r\n</html>\r\n") << b + "<html>\r\n</html>\r\n";
    }

    void placing()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, expected);
        QCOMPARE(WithPageLinks(page, "<a name=\"QRLLinks\"></a><p>NEW</p>"), expected);
    }

    // Linking the same pages twice leaves one block; the page keeps its encoding.
    void rewritesFilesInPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("articles-2.html"));
        const QStringList paths = {dir.filePath(QStringLiteral("articles-1.html")), path};
        writeFile(path, utf16le(QStringLiteral("\u00e9<a name=\"QRLDP\"></a>\n")));
        QString error;
        QVERIFY2(WritePageLinks(path, 1, paths, &error), qPrintable(error));
        // The second call has to recognise the block left by the first; otherwise the file would
        // hold two.
        QVERIFY2(WritePageLinks(path, 1, paths, &error), qPrintable(error));
        QCOMPARE(readFile(path), utf16le(QStringLiteral("\u00e9<a name=\"QRLLinks\"></a><p><a "
                                                        "href=\"articles-1.html\">[1]</a> [2]</p>"
                                                        "<a name=\"QRLDP\"></a>\r\n")));

        // A missing file makes the call fail with its name in the message, instead of creating the
        // file.
        QVERIFY(!WritePageLinks(dir.filePath(QStringLiteral("gone.html")), 0, paths, &error));
        QVERIFY2(error.contains(QStringLiteral("gone.html")), qPrintable(error));
    }

    void linkedPageIsWhatRelinkingLeaves_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("asUtf16");
        QTest::newRow("8-bit") << QByteArray("<h1>A</h1>\r\nlist<a name=\"QRLDP\"></a>\r\n") << false;
        // Mixes \r, \n, \v and \f and has no final break, so both ways of producing the page must
        // treat line ends alike.
        QTest::newRow("bare breaks, no final one") << QByteArray("a\rb\nc\vd\fe<a name=\"QRLDP\"></a>") << false;
        QTest::newRow("old block kept in the template")
            << QByteArray("<a name=\"QRLLinks\"></a><p>old</p>x<A NAME=\"QRLDP\"></A>\n") << false;
        QTest::newRow("no anchor") << QByteArray("<html></html>") << false;
        // FF FE is the UTF-16 byte-order mark. The page is written as 8-bit, but relinking reads
        // the file back as UTF-16, and the bytes made in one go must match even that result.
        QTest::newRow("8-bit that reads back as UTF-16") << QByteArray("\xFF\xFEx<a name=\"QRLDP\"></a>\n") << false;
        // The bytes are UTF-8 for an accented e and the line separator U+2028, a character that
        // could be taken for a line break.
        QTest::newRow("UTF-16") << QByteArray("\xC3\xA9\xE2\x80\xA8<a name=\"QRLDP\"></a>\n") << true;
        // E9 opens a three-byte UTF-8 character but only one continuation byte follows, so the
        // text is not valid UTF-8 and needs another way into UTF-16.
        QTest::newRow("UTF-16, not UTF-8") << QByteArray("\xE9\x81<a name=\"QRLDP\"></a>\n") << true;
    }

    // A page written once with its links holds the bytes that writing it and then relinking it leave.
    void linkedPageIsWhatRelinkingLeaves()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, asUtf16);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("articles-1.html"));
        const QByteArray block = PageLinksBlock(0, ThreePages);
        QString error;
        // The file is the reference: written plain, then relinked with the same block that
        // LinkedPageBytes() gets below.
        QVERIFY(TextFile::write(path, page, asUtf16, &error));
        QVERIFY2(WritePageLinks(path, block, &error), qPrintable(error));
        QCOMPARE(LinkedPageBytes(page, asUtf16, block), readFile(path));
    }
};

QTEST_GUILESS_MAIN(PageLinksTest)
#include "PageLinksTest.moc"
