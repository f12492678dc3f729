/*
 * Checks small text helpers: capitalizing words, making a page title from a file name, ending a
 * path with a separator, searching without regard to case, and taking the file name from a path.
 * The tables also fix the limits of these rules: case changes cover a-z alone, so the bytes of
 * other UTF-8 characters must come through unchanged. The title and search tests run once per
 * table row, while the two path tests state their cases directly.
 */
#include "TextHelpers.h"

#include <QDir>
#include <QTest>

using namespace TextHelpers;

class TextHelpersTest : public QObject
{
    Q_OBJECT

private slots:
    void titleCase_data();
    void titleCase();
    void pageTitleFromFileName_data();
    void pageTitleFromFileName();
    void trailingSeparator();
    void caseBlindSearch_data();
    void caseBlindSearch();
    void fileNameOfPath();
};

void TextHelpersTest::titleCase_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("words") << QByteArray("my best articles") << QByteArray("My Best Articles");
    // Letters are raised but not lowered, so the capital P inside the word stays.
    QTest::newRow("only a-z") << QByteArray("iPhone tips") << QByteArray("IPhone Tips");
    // A word starts at the beginning or after a space. The letters after the hyphen and the dot
    // stay small.
    QTest::newRow("after space only") << QByteArray("dog-training x.y") << QByteArray("Dog-training X.y");
    QTest::newRow("double space, digits") << QByteArray("a  b 1c") << QByteArray("A  B 1c");
    QTest::newRow("non-ASCII left alone") << QByteArray("\xC3\xA9t\xC3\xA9 x") << QByteArray("\xC3\xA9t\xC3\xA9 X");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TextHelpersTest::titleCase()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(TitleCase(text), expected);
    QCOMPARE(TitleCase(QString::fromUtf8(text)), QString::fromUtf8(expected));
}

void TextHelpersTest::pageTitleFromFileName_data()
{
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<QByteArray>("title");
    QTest::newRow("directory page") << QByteArray("dog-training-tips-12.html") << QByteArray("Dog Training Tips 12");
    QTest::newRow("no extension") << QByteArray("my-page") << QByteArray("My Page");
    // Taking off ".html" leaves "a-b.", and the dot still at the end has to go too.
    QTest::newRow("double dot") << QByteArray("a-b..html") << QByteArray("A B");
    // Only the last dot starts the extension, so the one in "v1.2" stays.
    QTest::newRow("dots inside") << QByteArray("v1.2-notes.htm") << QByteArray("V1.2 Notes");
}

void TextHelpersTest::pageTitleFromFileName()
{
    QFETCH(QByteArray, fileName);
    QFETCH(QByteArray, title);
    QCOMPARE(PageTitleFromFileName(fileName), title);
}

void TextHelpersTest::trailingSeparator()
{
    const QString sep = QDir::separator();
    // An empty path stays empty, because a lone separator would name the root folder on Unix.
    QCOMPARE(WithTrailingSeparator(QString()), QString());
    QCOMPARE(WithTrailingSeparator(QStringLiteral("out")), QStringLiteral("out") + sep);
    QCOMPARE(WithTrailingSeparator(QStringLiteral("out") + sep), QStringLiteral("out") + sep);
}

void TextHelpersTest::caseBlindSearch_data()
{
    QTest::addColumn<QByteArray>("haystack");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("position");
    QTest::newRow("marker") << QByteArray("x <!-- %latest% -->") << QByteArray("<!-- %LATEST% -->") << 0 << 2;
    // The match at 0 lies before the start. The position counts from the beginning of the
    // haystack, hence 3 and not 2.
    QTest::newRow("from skips") << QByteArray("abcABC") << QByteArray("abc") << 1 << 3;
    // These are é and É in UTF-8, which differ in the second byte and are not treated as equal.
    QTest::newRow("only a-z fold") << QByteArray("\xC3\xA9") << QByteArray("\xC3\x89") << 0 << -1;
    QTest::newRow("absent") << QByteArray("abc") << QByteArray("abcd") << 0 << -1;
    QTest::newRow("at the end") << QByteArray("xxDOC") << QByteArray(".doc") << 0 << -1;
}

void TextHelpersTest::caseBlindSearch()
{
    QFETCH(QByteArray, haystack);
    QFETCH(QByteArray, needle);
    QFETCH(int, from);
    QFETCH(int, position);
    QCOMPARE(indexOfCaseBlind(haystack, needle, from), qsizetype(position));
    QCOMPARE(equalsCaseBlind(QByteArrayView(haystack), QByteArrayView(needle)),
             upperAscii(haystack) == upperAscii(needle));
}

void TextHelpersTest::fileNameOfPath()
{
    QCOMPARE(fileNameOf(QStringLiteral("/sites/My Site.prj")), QStringLiteral("My Site.prj"));
    QCOMPARE(fileNameOf(QStringLiteral("plain.prj")), QStringLiteral("plain.prj"));
    // Nothing follows the last separator, so there is no file name, and the folder's name is not
    // given in its place.
    QCOMPARE(fileNameOf(QStringLiteral("/sites/")), QString());
#ifndef Q_OS_WIN
    // A backslash is an ordinary character of a file name here.
    QCOMPARE(fileNameOf(QStringLiteral("/x/a\\b.prj")), QStringLiteral("a\\b.prj"));
#endif
}

QTEST_GUILESS_MAIN(TextHelpersTest)
#include "TextHelpersTest.moc"
