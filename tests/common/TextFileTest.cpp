/*
 * Checks how TextFile turns file bytes into lines of text and back, and what a failed or
 * overwriting write leaves on disk. The decoding, splitting and normalizing tests work on byte
 * arrays alone; the others use a temporary folder or a FullDisk that the test creates for itself,
 * so no file passes from one test to the next. A _data function fills the rows, and Qt Test then
 * runs its partner once for each row. The full-disk tests write the old file first and fill the
 * disk after it, and they skip when that disk cannot be set up.
 */
#include "TextFile.h"

#include "FullDisk.h"
#include "TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TextFileTest : public QObject
{
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    void splitsLines_data();
    void splitsLines();
    void writesBackInItsOwnEncoding_data();
    void writesBackInItsOwnEncoding();
    void reportsUnreadableFiles();
    void knowsNormalizedText_data();
    void knowsNormalizedText();
    void inPlaceWriteReplacesOldBytes_data();
    void inPlaceWriteReplacesOldBytes();
    void errorsGiveTheSystemsCause();
    void atomicWriteReplacesWholeFile();
    void fullDiskGivesTheSystemsCause_data();
    void fullDiskGivesTheSystemsCause();
    void fullDiskLeavesTheOldPageWhole_data();
    void fullDiskLeavesTheOldPageWhole();
};

void TextFileTest::decodes_data()
{
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("wasUtf16");

    QTest::newRow("8-bit") << QByteArray("ab\r\ncd") << QByteArray("ab\r\ncd") << false;
    // The length is given because QByteArray would otherwise stop at the NUL and the row would
    // test plain "ab".
    QTest::newRow("8-bit NUL ends text") << QByteArray("ab\0cd", 5) << QByteArray("ab") << false;
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: the a would be read as part of the escape for FE.
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE"
                                             "a\0b\0",
                                             6)
                               << QByteArray("ab") << true;
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0a\0b", 6) << QByteArray("ab") << true;
    QTest::newRow("UTF-16 odd byte count") << QByteArray("\xFF\xFE"
                                                         "a\0b\0c",
                                                         7)
                                           << QByteArray("ab") << true;
    // The second unit is 00 00 and ends the text; the zero byte that belongs to the a does not.
    QTest::newRow("UTF-16 NUL ends text") << QByteArray("\xFF\xFE"
                                                        "a\0\0\0b\0",
                                                        8)
                                          << QByteArray("a") << true;
    // The bytes E9 00 are U+00E9, whose UTF-8 form is C3 A9, so the decoded text of a UTF-16 file
    // is UTF-8.
    QTest::newRow("UTF-16 non-ASCII to UTF-8") << QByteArray("\xFF\xFE\xE9\0", 4) << QByteArray("\xC3\xA9") << true;
    QTest::newRow("mark only") << QByteArray("\xFF\xFE") << QByteArray() << true;
    QTest::newRow("one byte") << QByteArray("\xFF") << QByteArray("\xFF") << false;
    QTest::newRow("empty") << QByteArray() << QByteArray() << false;
}

void TextFileTest::decodes()
{
    // QFETCH finds a column by the variable's name and type, so both must match the addColumn
    // call.
    QFETCH(QByteArray, fileBytes);
    QFETCH(QByteArray, text);
    QFETCH(bool, wasUtf16);
    const TextFile::Decoded d = TextFile::decode(fileBytes);
    QCOMPARE(d.text, text);
    QCOMPARE(d.wasUtf16, wasUtf16);
}

void TextFileTest::splitsLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("lines");

    QTest::newRow("CR LF is one break") << QByteArray("a\r\nb") << QByteArrayList{"a", "b"};
    // Only CR followed by LF is one break. Here LF ends a, CR ends an empty line, and b is the
    // third line.
    QTest::newRow("LF CR is two") << QByteArray("a\n\rb") << QByteArrayList{"a", "", "b"};
    QTest::newRow("CR") << QByteArray("a\rb") << QByteArrayList{"a", "b"};
    QTest::newRow("LF") << QByteArray("a\nb") << QByteArrayList{"a", "b"};
    QTest::newRow("VT") << QByteArray("a\vb") << QByteArrayList{"a", "b"};
    QTest::newRow("FF") << QByteArray("a\fb") << QByteArrayList{"a", "b"};
    QTest::newRow("U+2028") << QByteArray("a\xE2\x80\xA8"
                                          "b")
                            << QByteArrayList{"a", "b"};
    QTest::newRow("U+2029") << QByteArray("a\xE2\x80\xA9"
                                          "b")
                            << QByteArrayList{"a", "b"};
    // E2 82 AC shares just its first byte with the two separators above, so that byte alone must
    // not split the line.
    QTest::newRow("other E2 character stays") << QByteArray("a\xE2\x82\xAC"
                                                            "b")
                                              << QByteArrayList{"a\xE2\x82\xAC"
                                                                "b"};
    QTest::newRow("final break adds no line") << QByteArray("a\r\n") << QByteArrayList{"a"};
    QTest::newRow("empty lines kept") << QByteArray("\r\n\r\na") << QByteArrayList{"", "", "a"};
    // The text stops at the NUL in the fourth byte, so the LF after c yields no line.
    QTest::newRow("NUL ends text") << QByteArray("a\nb\0c\nd", 7) << QByteArrayList{"a", "b"};
    QTest::newRow("empty") << QByteArray() << QByteArrayList{};
}

void TextFileTest::splitsLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, lines);
    QCOMPARE(TextFile::splitLines(text), lines);
    // Normalizing must equal splitting and joining again; comparing with the expected lines ties
    // the two functions to one rule for breaks.
    QCOMPARE(TextFile::normalizeLineBreaks(text), TextFile::joinLines(lines));
}

void TextFileTest::writesBackInItsOwnEncoding_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("8-bit, last line gets CR LF") << QByteArray("a\nb") << QByteArray("a\r\nb\r\n");
    QTest::newRow("8-bit, mixed breaks") << QByteArray("a\rb\vc\r\n") << QByteArray("a\r\nb\r\nc\r\n");
    // The decoded text holds C3 A9 for the unit E9 00, which must come back as E9 00. Two bytes of
    // mark and six units (a, CR, LF, U+00E9, CR, LF) give the 14 bytes.
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE"
                                             "a\0\n\0\xE9\0",
                                             8)
                               << QByteArray("\xFF\xFE"
                                             "a\0\r\0\n\0\xE9\0\r\0\n\0",
                                             14);
    // The wasUtf16 flag says nothing of the byte order, so the four big-endian bytes come back as
    // little-endian with CR LF added.
    QTest::newRow("UTF-16 BE comes back LE") << QByteArray("\xFE\xFF\0a", 4)
                                             << QByteArray("\xFF\xFE"
                                                           "a\0\r\0\n\0",
                                                           8);
}

void TextFileTest::writesBackInItsOwnEncoding()
{
    QFETCH(QByteArray, original);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    QString error;
    QVERIFY(TextFile::writeBytes(path, original, &error));
    TextFile::Decoded d;
    QVERIFY2(TextFile::read(path, &d, &error), qPrintable(error));
    QVERIFY2(TextFile::write(path, d.text, d.wasUtf16, &error), qPrintable(error));
    // Read back through QFile, past TextFile's decoding, so the mark and the byte order are
    // compared as well.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), written);
}

void TextFileTest::reportsUnreadableFiles()
{
    QTemporaryDir dir;
    QByteArray bytes;
    QString error;
    QVERIFY(!TextFile::readBytes(dir.filePath(QStringLiteral("missing.txt")), &bytes, &error));
    QVERIFY2(error.contains(QLatin1String("missing.txt")), qPrintable(error));

    QVERIFY(!TextFile::readBytes(dir.path(), &bytes, &error));
    QVERIFY2(error.contains(QLatin1String("folder")), qPrintable(error));

    // Neither "no" nor "such" exists, and a write does not create them: it fails in both modes and
    // names the file.
    const QString inMissingFolder = dir.filePath(QStringLiteral("no/such/out.html"));
    QVERIFY(!TextFile::writeBytes(inMissingFolder, "x", &error, TextFile::WriteMode::Atomic));
    QVERIFY2(error.contains(QLatin1String("out.html")), qPrintable(error));
    QVERIFY(!TextFile::writeBytes(inMissingFolder, "x", &error, TextFile::WriteMode::InPlace));
    QVERIFY2(error.contains(QLatin1String("out.html")), qPrintable(error));
}

void TextFileTest::knowsNormalizedText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("normalized");

    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("one line") << QByteArray("a\r\n") << true;
    QTest::newRow("empty lines") << QByteArray("\r\n\r\n") << true;
    // Tabs and E2 82 AC are ordinary content, so the text must pass although it holds an E2 byte.
    QTest::newRow("long lines, tabs and other E2 characters")
        << QByteArray(QByteArray(100, 'x') + "\t\xE2\x82\xAC\r\n" + QByteArray(37, 'y') + "\r\n") << true;
    QTest::newRow("no final break") << QByteArray("a\r\nb") << false;
    QTest::newRow("LF") << QByteArray("a\nb\r\n") << false;
    // The first CR is a break by itself and CR LF is the next, so the normal form is longer: a, CR
    // LF, CR LF.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\n") << false;
    QTest::newRow("CR at the end") << QByteArray("a\r") << false;
    QTest::newRow("VT") << QByteArray("a\vb\r\n") << false;
    // The FF is the ninth byte, so a check that takes eight bytes at a time must go on past the
    // first group.
    QTest::newRow("FF after eight plain bytes") << QByteArray("abcdefgh\fb\r\n") << false;
    QTest::newRow("U+2028") << QByteArray("a\xE2\x80\xA8\r\n") << false;
    // Text ends at the NUL, so the normal form is a with CR LF, which differs from the five bytes
    // given.
    QTest::newRow("NUL") << QByteArray("a\0b\r\n", 5) << false;
}

void TextFileTest::knowsNormalizedText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, normalized);
    // The row's flag is first held against normalizeLineBreaks, so isNormalized cannot agree with
    // a wrongly marked row unnoticed. After that, normalized must give the same bytes whether or
    // not the text was in normal form already.
    QCOMPARE(TextFile::normalizeLineBreaks(text) == text, normalized);
    QCOMPARE(TextFile::isNormalized(text), normalized);
    QCOMPARE(TextFile::normalized(text), TextFile::normalizeLineBreaks(text));
}

void TextFileTest::inPlaceWriteReplacesOldBytes_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("knownNew");

    // Without a cut to the new length, 4997 old bytes would follow the three new ones.
    QTest::newRow("shorter") << QByteArray(5000, 'o') << QByteArray("new") << false;
    QTest::newRow("longer") << QByteArray("old") << QByteArray(5000, 'n') << false;
    QTest::newRow("same length") << QByteArray("old!") << QByteArray("new!") << false;
    QTest::newRow("to nothing") << QByteArray("old") << QByteArray() << false;
    QTest::newRow("the same bytes") << QByteArray("same") << QByteArray("same") << false;
    // NewFile is only the caller's belief: if a file is there after all, its old bytes must still
    // go.
    QTest::newRow("thought new, yet there") << QByteArray(5000, 'o') << QByteArray("new") << true;
}

void TextFileTest::inPlaceWriteReplacesOldBytes()
{
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, knownNew);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    QString error;
    // The old bytes are put there in the atomic mode, so that the setup does not lean on the two
    // modes under test.
    QVERIFY(TextFile::writeBytes(path, old, &error, TextFile::WriteMode::Atomic));
    const auto mode = knownNew ? TextFile::WriteMode::NewFile : TextFile::WriteMode::InPlace;
    QVERIFY2(TextFile::writeBytes(path, bytes, &error, mode), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

// The messages name the file and give the cause in the system's words, as Qt's own file class does.
void TextFileTest::errorsGiveTheSystemsCause()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    const QString inMissingFolder = dir.filePath(QStringLiteral("no/such/out.html"));
    // The failed opens here supply the expected wording. The errorString comes from the system at
    // run time, so the comparisons below do not rest on a fixed English text.
    QFile reading(missing);
    QVERIFY(!reading.open(QIODevice::ReadOnly));
    QFile writing(inMissingFolder);
    QVERIFY(!writing.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QFile writingFolder(dir.path());
    QVERIFY(!writingFolder.open(QIODevice::WriteOnly | QIODevice::Truncate));

    QByteArray bytes;
    QString error;
    QVERIFY(!TextFile::readBytes(missing, &bytes, &error));
    QCOMPARE(error, QDir::toNativeSeparators(missing) + QStringLiteral(": ") + reading.errorString());
    QVERIFY(!TextFile::readBytes(dir.path(), &bytes, &error));
    // Reading a folder is the exception: TextFile gives its own words here, while a write to a
    // folder, below, must give the system's.
    QCOMPARE(error, QDir::toNativeSeparators(dir.path()) + QStringLiteral(": is a folder, not a file"));
    for (const auto mode : {TextFile::WriteMode::InPlace, TextFile::WriteMode::NewFile}) {
        QVERIFY(!TextFile::writeBytes(inMissingFolder, "x", &error, mode));
        QCOMPARE(error, QDir::toNativeSeparators(inMissingFolder) + QStringLiteral(": ") + writing.errorString());
        QVERIFY(!TextFile::writeBytes(dir.path(), "x", &error, mode));
        QCOMPARE(error, QDir::toNativeSeparators(dir.path()) + QStringLiteral(": ") + writingFolder.errorString());
    }
}

void TextFileTest::atomicWriteReplacesWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    QString error;
    QVERIFY(TextFile::writeBytes(path, QByteArray(1000, 'x'), &error, TextFile::WriteMode::Atomic));
    QVERIFY(TextFile::writeBytes(path, "short", &error, TextFile::WriteMode::Atomic));
    QByteArray bytes;
    QVERIFY(TextFile::readBytes(path, &bytes, &error));
    QCOMPARE(bytes, QByteArray("short"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
}

void TextFileTest::fullDiskGivesTheSystemsCause_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("atomic");
    // Small writes fail when the buffered bytes are flushed; large ones in the middle of the write.
    QTest::newRow("atomic, small") << 100 << true;
    QTest::newRow("atomic, large") << 300000 << true;
    QTest::newRow("in place, small") << 100 << false;
    QTest::newRow("in place, large") << 300000 << false;
}

void TextFileTest::fullDiskGivesTheSystemsCause()
{
    QFETCH(int, size);
    QFETCH(bool, atomic);
    FullDisk disk;
    if (!disk.ready()) {
        QSKIP(qPrintable(disk.whyNot()));
    }
    const QString path = disk.path() + QStringLiteral("/Schedule.ini");
    QString error;
    QVERIFY(TextFile::writeBytes(path, "old", &error, TextFile::WriteMode::Atomic));
    QVERIFY(disk.fill());

    // In place, a new page: rewriting the old file would first free its own block.
    const QString target = atomic ? path : disk.path() + QStringLiteral("/page.html");
    const auto mode = atomic ? TextFile::WriteMode::Atomic : TextFile::WriteMode::InPlace;
    QVERIFY(!TextFile::writeBytes(target, QByteArray(size, 'n'), &error, mode));
    QVERIFY2(error.contains(TextHelpers::fileNameOf(target)) &&
                 error.contains(QLatin1String("No space left on device")),
             qPrintable(error));
    if (atomic) {
        // The file keeps what it held, and no temporary file is left beside it.
        QByteArray bytes;
        QVERIFY(TextFile::readBytes(path, &bytes, &error));
        QCOMPARE(bytes, QByteArray("old"));
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList{QStringLiteral("Schedule.ini")});
    }
}

void TextFileTest::fullDiskLeavesTheOldPageWhole_data()
{
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("newSize");
    QTest::newRow("grows past the free room") << 8192 << 300000;
    // With blocks of 4096 bytes, the old page fills one and the new page needs two.
    QTest::newRow("grows by one block") << 4096 << 4097;
    // Both sizes need two blocks of 4096 bytes, so the new page would fit over the old one, yet
    // the write must fail and leave the old bytes.
    QTest::newRow("grows within its blocks") << 5000 << 8000;
    // The 100 bytes would fit in the old page's own room; the write still has to fail, since the
    // new bytes need room while the old page stands.
    QTest::newRow("shrinks") << 8192 << 100;
}

// A page that was there is left as it was, never the start of the new bytes followed by the rest of
// the old ones, and no temporary file is left beside it.
void TextFileTest::fullDiskLeavesTheOldPageWhole()
{
    QFETCH(int, oldSize);
    QFETCH(int, newSize);
    FullDisk disk;
    if (!disk.ready()) {
        QSKIP(qPrintable(disk.whyNot()));
    }
    const QString path = disk.path() + QStringLiteral("/page.html");
    const QByteArray old(oldSize, 'o');
    const QByteArray page(newSize, 'n');
    QString error;
    QVERIFY(TextFile::writeBytes(path, old, &error));
    // Taken before the fill and compared at the end, so fill must not leave a file of its own in
    // this listing.
    const QStringList before = QDir(disk.path()).entryList(QDir::Files);
    QVERIFY(disk.fill());

    QVERIFY(!TextFile::writeBytes(path, page, &error));
    QVERIFY2(error.contains(QStringLiteral("page.html")) && error.contains(QLatin1String("No space left on device")),
             qPrintable(error));
    QByteArray bytes;
    QVERIFY(TextFile::readBytes(path, &bytes, &error));
    QCOMPARE(bytes, old);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), before);
}

QTEST_GUILESS_MAIN(TextFileTest)
#include "TextFileTest.moc"
