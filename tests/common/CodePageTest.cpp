/*
 * Checks text conversion between QString and the bytes of the code page that QUORVEL_CODEPAGE
 * selects, both directly and through UTF-16 files. A case sets the variable, calls reset() and
 * only then converts, because the chosen page is kept between calls. cleanup() returns to the
 * default, so no case depends on the one before it.
 */
#include "CodePage.h"
#include "TextFile.h"

#include <QTest>

// Runs each case under the code page named in its row; QUORVEL_CODEPAGE is read again after reset().
class CodePageTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void convertsBothWays_data();
    void convertsBothWays();
    void utf16FileBecomesCodePageText();
    void unknownNameFallsBackToUtf8();
};

// Qt Test calls this after each data row as well as after each test function, even when a check
// has failed.
void CodePageTest::cleanup()
{
    qunsetenv("QUORVEL_CODEPAGE");
    CodePage::reset();
}

void CodePageTest::convertsBothWays_data()
{
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readBack");

    const QString eAcute = QStringLiteral("caf\u00E9");
    const QString withMissing = QStringLiteral("a\u4E2Db\u0416c"); // CJK and Cyrillic
    QTest::newRow("UTF-8 default") << QByteArray() << eAcute << QByteArray("caf\xC3\xA9") << eAcute;
    QTest::newRow("UTF-8 holds everything") << QByteArray() << withMissing << withMissing.toUtf8() << withMissing;
    QTest::newRow("windows-1252") << QByteArray("windows-1252") << eAcute << QByteArray("caf\xE9") << eAcute;
    QTest::newRow("windows-1252 euro") << QByteArray("windows-1252") << QStringLiteral("\u20AC") << QByteArray("\x80")
                                       << QStringLiteral("\u20AC");
    QTest::newRow("windows-1252 lacks -> ?")
        << QByteArray("windows-1252") << withMissing << QByteArray("a?b?c") << QStringLiteral("a?b?c");
    // The explicit length 4 is needed: without it the QByteArray would stop at the zero byte and
    // hold just "a?".
    QTest::newRow("windows-1252 keeps NUL")
        << QByteArray("windows-1252") << QString(QStringLiteral("a\u4E2D") + QChar(0) + u'b') << QByteArray("a?\0b", 4)
        << QString(QStringLiteral("a?") + QChar(0) + u'b');
}

void CodePageTest::convertsBothWays()
{
    QFETCH(QByteArray, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);
    qputenv("QUORVEL_CODEPAGE", codePage);
    CodePage::reset();
    // Holds because each page named in the rows is windows-1252; an empty value counts as no
    // choice and gives UTF-8.
    QCOMPARE(CodePage::isUtf8(), codePage.isEmpty());
    QCOMPARE(CodePage::encode(text), bytes);
    QCOMPARE(CodePage::decode(bytes), readBack);
}

void CodePageTest::utf16FileBecomesCodePageText()
{
    // "é" and a CJK character in a UTF-16 file: windows-1252 keeps the first and loses the second.
    const QByteArray file("\xFF\xFE\xE9\0\x2D\x4E", 6);
    qputenv("QUORVEL_CODEPAGE", "windows-1252");
    CodePage::reset();
    QCOMPARE(TextFile::decode(file).text, QByteArray("\xE9?"));
    // The lost character stays a question mark, and a line end that the text lacked is added:
    // mark, é, ?, CR and LF at two bytes each make 10.
    QCOMPARE(TextFile::encodeForFile("\xE9?", true), QByteArray("\xFF\xFE\xE9\0?\0\r\0\n\0", 10));
}

void CodePageTest::unknownNameFallsBackToUtf8()
{
    qputenv("QUORVEL_CODEPAGE", "no-such-code-page");
    CodePage::reset();
    // Registered after reset() and before isUtf8() because the warning comes at the first use; the
    // test fails if it does not come.
    QTest::ignoreMessage(QtWarningMsg, "QUORVEL_CODEPAGE names an unknown code page; UTF-8 is used instead.");
    QVERIFY(CodePage::isUtf8());
}

QTEST_GUILESS_MAIN(CodePageTest)
#include "CodePageTest.moc"
