/*
 * Checks two free functions, EmphasizeKeyword and MakeUrlsClickable, by comparing the bytes they
 * return with exact expected bytes. A slot ending in _data fills a table of named rows, and Qt
 * Test then runs the slot of the same name without that ending once per row. The long-text case
 * has no table and builds its own input. The slots share no state, so their order does not matter.
 */
#include "KeywordEmphasis.h"
#include "UrlLinker.h"

#include <QTest>

// Qt Test pairs the slots by name, so a test and its _data slot must be renamed together or the
// test finds no rows.
class TextOptionsTest : public QObject
{
    Q_OBJECT

private slots:
    void emphasizeKeyword_data();
    void emphasizeKeyword();
    void emphasizeKeywordScalesToLongText();
    void makeUrlsClickable_data();
    void makeUrlsClickable();
};

void TextOptionsTest::emphasizeKeyword_data()
{
    // Each row below must stream its values in this column order and with these types.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("keyword");
    QTest::addColumn<QByteArray>("open");
    QTest::addColumn<QByteArray>("close");
    QTest::addColumn<QByteArray>("expected");

    // Letter case is ignored in the match, but the output keeps the text's own letters.
    QTest::newRow("two words before a comma")
        << QByteArray("<p>Good garden tools, cheap.</p>") << QByteArray("Garden Tools") << QByteArray("<b>")
        << QByteArray("</b>") << QByteArray("<p>Good <b>garden tools</b>, cheap.</p>");
    // In "category" the match is followed by "e" and is passed over; the later one is followed by
    // a full stop.
    QTest::newRow("skips an occurrence inside a word")
        << QByteArray("The category of cat.") << QByteArray("Cat") << QByteArray("<b>") << QByteArray("</b>")
        << QByteArray("The category of <b>cat</b>.");
    QTest::newRow("character before is not looked at")
        << QByteArray("bobcat sat") << QByteArray("Cat") << QByteArray("<i>") << QByteArray("</i>")
        << QByteArray("bob<i>cat</i> sat");
    // The only match is followed by "<", so the text comes back unchanged.
    QTest::newRow("end of a paragraph does not qualify")
        << QByteArray("<p>I love my cat</p>\r\n") << QByteArray("cat") << QByteArray("<b>") << QByteArray("</b>")
        << QByteArray("<p>I love my cat</p>\r\n");
    QTest::newRow("end of the text qualifies")
        << QByteArray("All about Cats") << QByteArray("cats") << QByteArray("<i>") << QByteArray("</i>")
        << QByteArray("All about <i>Cats</i>");
    QTest::newRow("only the first qualifying, bold and italic")
        << QByteArray("dog; dog, dog.") << QByteArray("Dog") << QByteArray("<b><i>") << QByteArray("</i></b>")
        << QByteArray("<b><i>dog</i></b>; dog, dog.");
    // The match at index 0 is followed by "a" and rejected. The search resumes after it, at index
    // 2, so the match at index 1, which a space follows, is missed.
    QTest::newRow("overlap after a rejected occurrence is not seen")
        << QByteArray("aaa ") << QByteArray("aa") << QByteArray("[") << QByteArray("]") << QByteArray("aaa ");
    QTest::newRow("empty keyword") << QByteArray("text") << QByteArray() << QByteArray("<b>") << QByteArray("</b>")
                                   << QByteArray("text");
    QTest::newRow("no occurrence") << QByteArray("text") << QByteArray("zebra") << QByteArray("<b>")
                                   << QByteArray("</b>") << QByteArray("text");
    QTest::newRow("one letter keyword") << QByteArray("a b") << QByteArray("B") << QByteArray("<b>")
                                        << QByteArray("</b>") << QByteArray("a <b>b</b>");
    QTest::newRow("keyword longer than the text")
        << QByteArray("x") << QByteArray(300, 'x') << QByteArray("<b>") << QByteArray("</b>") << QByteArray("x");
    // The two bytes of an accented letter must match exactly: C3 A9 in the text differs from C3 89
    // in the keyword, though "t" and "T" would match.
    QTest::newRow("only a..z fold") << QByteArray("\xC3\xA9t\xC3\xA9 ") << QByteArray("\xC3\x89T\xC3\x89")
                                    << QByteArray("<b>") << QByteArray("</b>") << QByteArray("\xC3\xA9t\xC3\xA9 ");
}

void TextOptionsTest::emphasizeKeyword()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, keyword);
    QFETCH(QByteArray, open);
    QFETCH(QByteArray, close);
    QFETCH(QByteArray, expected);
    QCOMPARE(EmphasizeKeyword(text, keyword, open, close), expected);
}

void TextOptionsTest::emphasizeKeywordScalesToLongText()
{
    // Many rejected occurrences must not make the search quadratic.
    QByteArray text = QByteArray("ab").repeated(2'000'000) + "ab.";
    // The first 2,000,000 matches are each followed by "a" and rejected; only the last, before the
    // full stop, qualifies.
    const QByteArray result = EmphasizeKeyword(text, "AB", "<b>", "</b>");
    QVERIFY(result.endsWith("<b>ab</b>."));
}

void TextOptionsTest::makeUrlsClickable_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("expected");

    // The scheme is added to the link target only, and the address ends at the space.
    QTest::newRow("www after a space") << QByteArray("<p>Visit www.example.com today</p>")
                                       << QByteArray("<p>Visit <a href=\"http://www.example.com\">www.example.com</a> "
                                                     "today</p>");
    // The address runs up to "<", so the period belongs to both the target and the shown text.
    QTest::newRow("http with final period")
        << QByteArray("<p>See http://example.com/a.</p>")
        << QByteArray("<p>See <a href=\"http://example.com/a.\">http://example.com/a.</a></p>");
    QTest::newRow("www at the very start")
        << QByteArray("www.a.org x") << QByteArray("<a href=\"http://www.a.org\">www.a.org</a> x");
    QTest::newRow("www after a tag stays") << QByteArray("<p>www.a.org</p>") << QByteArray("<p>www.a.org</p>");
    QTest::newRow("https stays") << QByteArray("<p>go https://a.org</p>") << QByteArray("<p>go https://a.org</p>");
    QTest::newRow("upper-case HTTP keeps its letters")
        << QByteArray("<p>HTTP://A.org</p>") << QByteArray("<p><a href=\"HTTP://A.org\">HTTP://A.org</a></p>");
    QTest::newRow("upper-case WWW") << QByteArray("x WWW.A.ORG")
                                    << QByteArray("x <a href=\"http://WWW.A.ORG\">WWW.A.ORG</a>");
    // Neither the target nor the shown text is linked again, even though the latter follows ">".
    QTest::newRow("existing link target and text") << QByteArray("<p><a href=\"http://a.org\">http://a.org</a></p>")
                                                   << QByteArray("<p><a href=\"http://a.org\">http://a.org</a></p>");
    // E2 80 9D is a closing curly quote in UTF-8. A hex escape takes in every hex digit after it,
    // so an address starting with a to f would need a split literal here.
    QTest::newRow("existing link with curly quote")
        << QByteArray("<p><a href=\xE2\x80\x9Dhttp://a.org\xE2\x80\x9D>x</a></p>")
        << QByteArray("<p><a href=\xE2\x80\x9Dhttp://a.org\xE2\x80\x9D>x</a></p>");
    QTest::newRow("existing link in capitals")
        << QByteArray("<p><A HREF=\"http://upper.example\">u</A></p>")
        << QByteArray("<p><A HREF=\"http://upper.example\">u</A></p>");
    QTest::newRow("existing link with capital HREF")
        << QByteArray("<a HREF=\"http://upper.example\">u</a>") << QByteArray("<a HREF=\"http://upper.example\">u</a>");
    QTest::newRow("existing link in mixed case with curly quote")
        << QByteArray("<A Href=\xE2\x80\x9Dhttp://a.org\xE2\x80\x9D>x</A>")
        << QByteArray("<A Href=\xE2\x80\x9Dhttp://a.org\xE2\x80\x9D>x</A>");
    QTest::newRow("two addresses")
        << QByteArray("http://a.b www.c.d")
        << QByteArray("<a href=\"http://a.b\">http://a.b</a> <a href=\"http://www.c.d\">www.c.d</a>");
    QTest::newRow("address after bold tag is linked")
        << QByteArray("<p><b>http://a.b</b></p>") << QByteArray("<p><b><a href=\"http://a.b\">http://a.b</a></b></p>");
    // Nothing has to follow the prefix for a link to be made.
    QTest::newRow("bare prefix at end") << QByteArray("x http://") << QByteArray("x <a href=\"http://\">http://</a>");
    // The text is shorter than either prefix, so the comparison must stop at its end.
    QTest::newRow("short tail") << QByteArray("ww") << QByteArray("ww");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TextOptionsTest::makeUrlsClickable()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, expected);
    QCOMPARE(MakeUrlsClickable(html), expected);
}

// No window system is needed to run this. The moc include below is required because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TextOptionsTest)
#include "TextOptionsTest.moc"
