/*
 * Feeds small INI texts to readNumberedList and checks which numbered keys it accepts and how long
 * it says the list is. Each row of reads_data runs reads once: section builds the document, and
 * both results are compared. In these rows the count is the stated count, cut to the highest
 * number found plus one and never below 0.
 */
#include "NumberedList.h"

#include <QTest>

// Sections are written with "|" for a line end to stay readable.
static IniDocument section(const char* entries)
{
    // The replacement runs after the append, so the bar behind [S] becomes a line end too; an
    // entry cannot itself hold a bar.
    return IniDocument::fromBytes(QByteArray("[S]|").append(entries).replace('|', "\r\n"));
}

class NumberedListTest : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
};

void NumberedListTest::reads_data()
{
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<int>("statedCount");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QList<qsizetype>>("numbers");

    using Numbers = QList<qsizetype>;
    // Every prefix below is File or Type (a second column).
    QTest::newRow("as written") << QByteArray("File0=a|Type0=1|File1=b|Type1=0") << 2 << qsizetype(2) << Numbers{0, 1};
    QTest::newRow("keys beyond the count are old entries")
        << QByteArray("File0=a|File1=b|File2=c") << 1 << qsizetype(1) << Numbers{0};
    QTest::newRow("no count") << QByteArray("File0=a") << 0 << qsizetype(0) << Numbers{};
    QTest::newRow("negative count") << QByteArray("File0=a") << -5 << qsizetype(0) << Numbers{};
    QTest::newRow("count beyond the keys")
        << QByteArray("File0=a|File1=b") << 2147483647 << qsizetype(2) << Numbers{0, 1};
    // Number 1 is missing: the count is 2 + 1 = 3, but the numbers are only 0 and 2.
    QTest::newRow("gap") << QByteArray("File2=c|File0=a") << 3 << qsizetype(3) << Numbers{0, 2};
    QTest::newRow("only a second column") << QByteArray("Type3=1") << 9 << qsizetype(4) << Numbers{3};
    QTest::newRow("far-numbered key") << QByteArray("File0=a|File1999999999=z") << 2000000000 << qsizetype(2000000000)
                                      << Numbers{0, 1999999999};
    QTest::newRow("prefixes case-blind, duplicates once")
        << QByteArray("file1=b|FILE0=a|File1=c") << 5 << qsizetype(2) << Numbers{0, 1};
    QTest::newRow("numbers not as written")
        << QByteArray("File01=a|File+1=b|File 1=c|File1 =d|File-1=e|File=f|Filex=g|File1x=h|File0x1=i") << 5
        << qsizetype(0) << Numbers{};
    // Adding one to this number would overflow 64 bits, yet the stated 3 must still come out.
    QTest::newRow("number at the 64-bit limit")
        << QByteArray("File0=a|File9223372036854775807=z") << 3 << qsizetype(3) << Numbers{0};
    QTest::newRow("number beyond 64 bits")
        << QByteArray("File0=a|File99999999999999999999999=z") << 3 << qsizetype(3) << Numbers{0};
}

void NumberedListTest::reads()
{
    QFETCH(QByteArray, entries);
    QFETCH(int, statedCount);
    QFETCH(qsizetype, count);
    QFETCH(QList<qsizetype>, numbers);
    // The document has [S] and the lookup asks for s, so the section name is matched case-blind.
    const NumberedList list = readNumberedList(section(entries.constData()), "s", {"File", "Type"}, statedCount);
    QCOMPARE(list.count, count);
    QCOMPARE(list.numbers, numbers);
}

QTEST_GUILESS_MAIN(NumberedListTest)
#include "NumberedListTest.moc"
