#include "PageLinks.h"

#include "DirectoryTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
const QStringList ThreePages = {QStringLiteral("/site/articles-1.html"), QStringLiteral("/site/articles-2.html"),
                                QStringLiteral("/site/articles-3.html")};
constexpr const char* LinksAnchor = "<a name=\"QRLLinks\"></a>";
} // namespace

class PageLinksTest : public QObject
{
    Q_OBJECT

private slots:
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
        QTest::newRow("single") << 0 << QStringList({ThreePages.first()}) << QByteArray("[1]");
    }

    void block()
    {
        QFETCH(int, position);
        QFETCH(QStringList, paths);
        QFETCH(QByteArray, items);
        QCOMPARE(PageLinksBlock(position, paths), LinksAnchor + QByteArray("<p>") + items + "</p>");
    }

    void placing_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray b = "<a name=\"QRLLinks\"></a><p>NEW</p>";
        QTest::newRow("before the anchor") << QByteArray("<body>list<a name=\"QRLDP\"></a></body>\r\n")
                                           << "<body>list" + b + "<a name=\"QRLDP\"></a></body>\r\n";
        QTest::newRow("old block replaced")
            << QByteArray("list<a name=\"QRLLinks\"></a><p>OLD</p><a name=\"QRLDP\"></a>end\r\n")
            << "list" + b + "<a name=\"QRLDP\"></a>end\r\n";
        QTest::newRow("anchors in lower case")
            << QByteArray("list<A NAME=\"qrllinks\"></A><p>OLD</p><a name=\"qrldp\"></a>end\r\n")
            << "list" + b + "<a name=\"qrldp\"></a>end\r\n";
        QTest::newRow("first anchor counts") << QByteArray("a<a name=\"QRLDP\"></a>b<a name=\"QRLDP\"></a>\r\n")
                                             << "a" + b + "<a name=\"QRLDP\"></a>b<a name=\"QRLDP\"></a>\r\n";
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
        QVERIFY2(WritePageLinks(path, 1, paths, &error), qPrintable(error));
        QCOMPARE(readFile(path), utf16le(QStringLiteral("\u00e9<a name=\"QRLLinks\"></a><p><a "
                                                        "href=\"articles-1.html\">[1]</a> [2]</p>"
                                                        "<a name=\"QRLDP\"></a>\r\n")));

        QVERIFY(!WritePageLinks(dir.filePath(QStringLiteral("gone.html")), 0, paths, &error));
        QVERIFY2(error.contains(QStringLiteral("gone.html")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(PageLinksTest)
#include "PageLinksTest.moc"
