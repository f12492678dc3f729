// The upload record's file: what each kind of line gives when read, and that what is saved reads back
// the same (stamps included). Lines written by older and newer versions must be read as they were.

#include "UploadRecord.h"

#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray Hash(64, 'a');
const LocalFileStamp Stamp{true, 5000, 6000};

} // namespace

class UploadRecordTest : public QObject
{
    Q_OBJECT

private slots:
    // One line of a record file, and whether it gives an entry for name (size 100, Hash) and that
    // entry a stamp of Stamp.
    void lines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("entry");
        QTest::addColumn<bool>("stamped");
        const QByteArray h = Hash;
        const QString page = QStringLiteral("page.html");
        QTest::newRow("size, hash, name") << QByteArray("100\t" + h + "\tpage.html") << page << true << false;
        QTest::newRow("with a stamp") << QByteArray("100\t" + h + "\t5000:6000\tpage.html") << page << true << true;
        QTest::newRow("another stamp") << QByteArray("100\t" + h + "\t5000:6001\tpage.html") << page << true << false;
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
        QFETCH(bool, stamped);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("record.txt"));
        // Between good lines, after a header and with a blank line, as a real record has them.
        writeFile(path, "# header\n100\t" + Hash + "\tfirst.html\n" + line + "\n\n100\t" + Hash + "\tlast.html\n");
        UploadRecord record;
        record.load(path);
        QCOMPARE(record.matches(name, 100, Hash), entry);
        QCOMPARE(record.matchesStamp(name, 100, Stamp), stamped);
        QCOMPARE(record.size(), entry ? 3 : 2);
        QVERIFY(record.matches(QStringLiteral("first.html"), 100, Hash));
        QVERIFY(record.matches(QStringLiteral("last.html"), 100, Hash));
    }

    // Saved entries read back the same, with their stamps; an unknown stamp is not written.
    void savedReadsBack()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("records/record.txt"));
        UploadRecord written;
        written.load(path);
        written.set(QStringLiteral("stamped.html"), 100, Hash, Stamp);
        written.set(QStringLiteral("plain.html"), 200, Hash);
        written.set(QStringLiteral("old times.html"), 300, Hash, LocalFileStamp{true, -1, 0});
        QString error;
        QVERIFY2(written.save(&error), qPrintable(error));
        const QByteArray text = readFile(path);
        QVERIFY(text.contains(QByteArray("\n100\t" + Hash + "\t5000:6000\tstamped.html\n")));
        QVERIFY(text.contains(QByteArray("\n200\t" + Hash + "\tplain.html\n")));

        UploadRecord read;
        read.load(path);
        QCOMPARE(read.size(), 3);
        QVERIFY(read.matchesStamp(QStringLiteral("stamped.html"), 100, Stamp));
        QVERIFY(!read.matchesStamp(QStringLiteral("stamped.html"), 101, Stamp));
        QVERIFY(read.matches(QStringLiteral("plain.html"), 200, Hash));
        QVERIFY(!read.matchesStamp(QStringLiteral("plain.html"), 200, LocalFileStamp()));
        QVERIFY(read.matchesStamp(QStringLiteral("old times.html"), 300, LocalFileStamp{true, -1, 0}));
    }
};

QTEST_GUILESS_MAIN(UploadRecordTest)
#include "UploadRecordTest.moc"
