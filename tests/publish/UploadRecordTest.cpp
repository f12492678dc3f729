// The upload record's file: what each kind of line gives when read, and that what is saved reads back
// the same (identities included). Lines written by older and newer versions must be read as they were.

#include "UploadRecord.h"

#include "TestFiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray Hash(64, 'a');
// A file identity as FileIdentity gives it (binary), and how a record line keeps it.
const QByteArray Identity("identity of a page");
const QByteArray Stamp = UploadRecord::stampOf(Identity) + ":0";

} // namespace

class UploadRecordTest : public QObject
{
    Q_OBJECT

private slots:
    // One line of a record file, and whether it gives an entry for name (size 100, Hash) and that
    // entry the identity Identity.
    void lines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("entry");
        QTest::addColumn<bool>("identified");
        const QByteArray h = Hash;
        const QString page = QStringLiteral("page.html");
        QTest::newRow("size, hash, name") << QByteArray("100\t" + h + "\tpage.html") << page << true << false;
        QTest::newRow("with an identity")
            << QByteArray("100\t" + h + "\t" + Stamp + "\tpage.html") << page << true << true;
        QTest::newRow("another identity") << QByteArray("100\t" + h + "\t12345:0\tpage.html") << page << true << false;
        // An older version kept modification and status-change times: the page is compared by its hash.
        QTest::newRow("times of an older version")
            << QByteArray("100\t" + h + "\t5000:6000\tpage.html") << page << true << false;
        QTest::newRow("name with blanks, colons and UTF-8")
            << QByteArray("100\t" + h + "\tdie Seite: \xc3\xa4.html") << QStringLiteral("die Seite: \u00e4.html")
            << true << false;
        QTest::newRow("a fourth field that is no stamp")
            << QByteArray("100\t" + h + "\tx:1\tpage.html") << page << false << false;
        QTest::newRow("stamp without a colon")
            << QByteArray("100\t" + h + "\t5000\tpage.html") << page << false << false;
        QTest::newRow("five fields") << QByteArray("100\t" + h + "\t5000:6000\tx\tpage.html") << page << false << false;
        QTest::newRow("two fields") << QByteArray("100\t" + h) << QString::fromLatin1(h) << false << false;
        QTest::newRow("hash one short") << QByteArray("100\t" + h.left(63) + "\tpage.html") << page << false << false;
        QTest::newRow("negative size") << QByteArray("-100\t" + h + "\tpage.html") << page << false << false;
        QTest::newRow("size not a number") << QByteArray("1x0\t" + h + "\tpage.html") << page << false << false;
        QTest::newRow("empty name") << QByteArray("100\t" + h + "\t") << QString() << false << false;
        QTest::newRow("comment") << QByteArray("#100\t" + h + "\tpage.html") << page << false << false;
    }
    void lines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, name);
        QFETCH(bool, entry);
        QFETCH(bool, identified);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("record.txt"));
        // Between good lines, after a header and with a blank line, as a real record has them.
        writeFile(path, "# header\n100\t" + Hash + "\tfirst.html\n" + line + "\n\n100\t" + Hash + "\tlast.html\n");
        UploadRecord record;
        record.load(path);
        QCOMPARE(record.matches(name, 100, Hash), entry);
        QCOMPARE(record.matchesIdentity(name, 100, Identity), identified);
        QCOMPARE(record.size(), entry ? 3 : 2);
        QVERIFY(record.matches(QStringLiteral("first.html"), 100, Hash));
        QVERIFY(record.matches(QStringLiteral("last.html"), 100, Hash));
    }

    // Saved entries read back the same, with their identities; an empty identity is not written. The
    // stamp field is two numbers with a colon, which an older version reads as times that never match
    // (it then compares the page by its hash rather than sending it again).
    void savedReadsBack()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("records/record.txt"));
        UploadRecord written;
        written.load(path);
        written.set(QStringLiteral("identified.html"), 100, Hash, Identity);
        written.set(QStringLiteral("plain.html"), 200, Hash);
        QString error;
        QVERIFY2(written.save(&error), qPrintable(error));
        const QByteArray text = readFile(path);
        QVERIFY(text.contains(QByteArray("\n100\t" + Hash + "\t" + Stamp + "\tidentified.html\n")));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]+:0$")).match(QString::fromLatin1(Stamp)).hasMatch());
        QVERIFY(text.contains(QByteArray("\n200\t" + Hash + "\tplain.html\n")));

        UploadRecord read;
        read.load(path);
        QCOMPARE(read.size(), 2);
        QVERIFY(read.matchesIdentity(QStringLiteral("identified.html"), 100, Identity));
        QVERIFY(!read.matchesIdentity(QStringLiteral("identified.html"), 101, Identity));
        QVERIFY(!read.matchesIdentity(QStringLiteral("identified.html"), 100, "another identity"));
        QVERIFY(read.matches(QStringLiteral("plain.html"), 200, Hash));
        QVERIFY(!read.matchesIdentity(QStringLiteral("plain.html"), 200, QByteArray()));
    }
};

QTEST_GUILESS_MAIN(UploadRecordTest)
#include "UploadRecordTest.moc"
