/*
 * Checks an INI reader and writer that works on bytes: lookup, edits that keep the order of
 * entries, number parsing and section listing. Most cases parse bytes or build a document, change
 * it, and compare the written bytes or what a second parse of them gives. Two rules run through
 * the cases: names match without regard to case unless sections are file paths, and of several
 * sections with one name the first that has entries answers.
 */
#include "IniDocument.h"

#include <QTest>

// Files are written with CR LF; the cases below write them with "|" for a line end to stay readable.
static QByteArray lines(const char* text)
{
    // Turns "[Main]|A=1|" into two lines that each end in CR LF. Every bar is replaced, so a case
    // cannot hold a bar of its own, and the text ends at its first zero byte.
    return QByteArray(text).replace('|', "\r\n");
}

class IniDocumentTest : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void editsInPlace_data();
    void editsInPlace();
    void lineBreaksCannotForgeEntries();
    void integersAndFlags_data();
    void integersAndFlags();
    void keepsLongLinesWhole();
    void survivesBinaryInput();
    void listsEntriesAndSections();
    void sectionsNamedByPaths();
};

void IniDocumentTest::reads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value"); // "<missing>" when the key is absent

    const QByteArray basic = lines("[Main]|Key=Value|Empty=|A=b=c|");
    QTest::newRow("plain") << basic << QByteArray("Main") << QByteArray("Key") << QByteArray("Value");
    QTest::newRow("empty value") << basic << QByteArray("Main") << QByteArray("Empty") << QByteArray("");
    QTest::newRow("split at first =") << basic << QByteArray("Main") << QByteArray("A") << QByteArray("b=c");
    QTest::newRow("section case-blind") << basic << QByteArray("MAIN") << QByteArray("key") << QByteArray("Value");
    QTest::newRow("missing key") << basic << QByteArray("Main") << QByteArray("Nope") << QByteArray("<missing>");
    QTest::newRow("missing section") << basic << QByteArray("Other") << QByteArray("Key") << QByteArray("<missing>");
    QTest::newRow("before first section ignored")
        << lines("Key=Early|[Main]|Other=1|") << QByteArray("Main") << QByteArray("Key") << QByteArray("<missing>");
    // The bare "Key" is no entry with an empty value; if it were, it would come first and hide
    // Key=2.
    QTest::newRow("line without = ignored")
        << lines("[Main]|Key|Key=2|") << QByteArray("Main") << QByteArray("Key") << QByteArray("2");
    QTest::newRow("first of two sections")
        << lines("[Main]|Key=1||[main]|Key=2|") << QByteArray("Main") << QByteArray("Key") << QByteArray("1");
    // Sections with the same name are not merged: the first one has an entry, so the search ends
    // there and Other=2 is not found.
    QTest::newRow("first of two sections, key only in second")
        << lines("[Main]|Key=1||[Main]|Other=2|") << QByteArray("Main") << QByteArray("Other")
        << QByteArray("<missing>");
    // The first [Main] has no entries and is passed over, which is the one case where a later twin
    // answers.
    QTest::newRow("empty section does not hide a later one")
        << lines("[Main]||[Main]|Key=2|") << QByteArray("Main") << QByteArray("Key") << QByteArray("2");
    QTest::newRow("first of two keys") << lines("[Main]|Key=1|KEY=2|") << QByteArray("Main") << QByteArray("Key")
                                       << QByteArray("1");
    QTest::newRow("character 26 line ignored")
        << lines("[Main]|\x1A|Key=1|") << QByteArray("Main") << QByteArray("Key") << QByteArray("1");
    QTest::newRow("[] is a section with no name")
        << lines("[]|Key=1|") << QByteArray("") << QByteArray("Key") << QByteArray("1");
    QTest::newRow("=value has an empty key")
        << lines("[Main]|=value|") << QByteArray("Main") << QByteArray("") << QByteArray("value");
    // "[Other] x" is neither a header nor an entry, so Key=1 still belongs to Main.
    QTest::newRow("header needs ] last") << lines("[Main]|[Other] x|Key=1|") << QByteArray("Main") << QByteArray("Key")
                                         << QByteArray("1");
    QTest::newRow("LF only") << QByteArray("[Main]\nKey=1\n") << QByteArray("Main") << QByteArray("Key")
                             << QByteArray("1");
    QTest::newRow("no final break") << QByteArray("[Main]\r\nKey=1") << QByteArray("Main") << QByteArray("Key")
                                    << QByteArray("1");
    QTest::newRow("empty file") << QByteArray() << QByteArray("Main") << QByteArray("Key") << QByteArray("<missing>");
}

void IniDocumentTest::reads()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    const IniDocument ini = IniDocument::fromBytes(file);
    // The default doubles as the mark for an absent key, which keeps "Empty=" (found, value "")
    // apart from a key that is not there.
    QCOMPARE(ini.value(section, key, "<missing>"), value);
    QCOMPARE(ini.hasKey(section, key), value != "<missing>");
}

void IniDocumentTest::editsInPlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // Each row applies the same edits: Main/B=new, Main/New=n, Added/X=1, erase Gone, remove Main/C.
    QTest::newRow("new file: sections in order of writing")
        << QByteArray() << lines("[Main]|B=new|New=n||[Added]|X=1||");
    // Traced: b=old takes the new value but keeps its own spelling and place, C=3 is removed,
    // New=n goes in at the end of Main rather than of the file, and Added comes after Other. A
    // blank line is written after each section.
    QTest::newRow("changed key keeps its place, new key at section end, new section at the end")
        << lines("[Main]|A=1|b=old|C=3|[Other]|K=v|") << lines("[Main]|A=1|b=new|New=n||[Other]|K=v||[Added]|X=1||");
    // Erasing GONE takes both [Gone] and [gone]. If just the first went, the second would become
    // the one that answers.
    QTest::newRow("erased section and its twin go, empty sections are left out")
        << lines("[Gone]|G=1|[Empty]|[Main]|A=1|[gone]|G=2|") << lines("[Main]|A=1|B=new|New=n||[Added]|X=1||");
    QTest::newRow("foreign lines without = and character 26 are dropped")
        << lines("junk|[Main]|comment|\x1A|A=1|") << lines("[Main]|A=1|B=new|New=n||[Added]|X=1||");
    QTest::newRow("edits go to the section read, not to an empty one before it")
        << lines("[Main]|[Main]|A=1|C=3|") << lines("[Main]|A=1|B=new|New=n||[Added]|X=1||");
    // The edit of B adds an entry to the first Main and leaves B=2 in the second alone.
    QTest::newRow("second of two same-named sections kept as it was")
        << lines("[Main]|A=1|[Main]|B=2|") << lines("[Main]|A=1|B=new|New=n||[Main]|B=2||[Added]|X=1||");
}

void IniDocumentTest::editsInPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    IniDocument ini = IniDocument::fromBytes(before);
    ini.setValue("Main", "B", "new");
    ini.setValue("main", "New", "n");
    ini.setValue("Added", "X", "1");
    ini.eraseSection("GONE");
    // In rows without a C entry this must change nothing.
    ini.removeKey("Main", "c");
    QCOMPARE(ini.toBytes(), after);
    // Written output is stable: reading it and writing it again without edits gives the same
    // bytes, so repeated saves do not add blank lines or move entries.
    QCOMPARE(IniDocument::fromBytes(after).toBytes(), after);
}

void IniDocumentTest::lineBreaksCannotForgeEntries()
{
    IniDocument ini;
    // Each CR and each LF is written as one space, so the whole key stays on one line and cannot
    // start a section or an entry.
    ini.setValue("Files", "/a\n[FTPSpecific]\r\nHostname=evil.txt", "0");
    ini.setValue("Main", "Key", "v\nInjected=1");
    const IniDocument back = IniDocument::fromBytes(ini.toBytes());
    QCOMPARE(back.sectionNames(), (QByteArrayList{"Files", "Main"}));
    // The two spaces stand for CR LF. The key ends before "=evil.txt" because reading splits a
    // line at its first equals sign; the rest becomes part of the value.
    QCOMPARE(back.keys("Files"), QByteArrayList{"/a [FTPSpecific]  Hostname"});
    QCOMPARE(back.value("Main", "Key"), QByteArray("v Injected=1"));
}

void IniDocumentTest::integersAndFlags_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("integer"); // with default 7
    QTest::addColumn<bool>("flag");   // with default true

    QTest::newRow("decimal") << QByteArray("42") << 42 << true;
    QTest::newRow("negative") << QByteArray("-5") << -5 << true;
    QTest::newRow("zero") << QByteArray("0") << 0 << false;
    QTest::newRow("hex") << QByteArray("0x1F") << 31 << true;
    QTest::newRow("hex upper") << QByteArray("0X1f") << 31 << true;
    QTest::newRow("hex zero") << QByteArray("0x0") << 0 << false;
    QTest::newRow("text") << QByteArray("yes") << 7 << true;
    QTest::newRow("empty") << QByteArray("") << 7 << true;
    // The whole value must be a number: reading just the leading 12 would be wrong, so the default
    // is returned.
    QTest::newRow("trailing text") << QByteArray("12abc") << 7 << true;
    QTest::newRow("sign only") << QByteArray("- ") << 7 << true;
    QTest::newRow("0x only") << QByteArray("0x ") << 7 << true;
    QTest::newRow("too big") << QByteArray("99999999999") << 7 << true;
    // 2147483648 does not fit in an int, so the smallest int is built by subtraction instead of by
    // negating that literal.
    QTest::newRow("int min") << QByteArray("-2147483648") << int(-2147483647 - 1) << true;
}

void IniDocumentTest::integersAndFlags()
{
    QFETCH(QByteArray, value);
    QFETCH(int, integer);
    QFETCH(bool, flag);
    IniDocument ini;
    ini.setValue("S", "K", value);
    QCOMPARE(ini.integer("S", "K", 7), integer);
    // A number gives true unless it is zero; a value that is no number gives the default. With the
    // default true, just the zero rows can show false.
    QCOMPARE(ini.flag("S", "K", true), flag);
    QCOMPARE(ini.integer("S", "Missing", 7), 7);
    QCOMPARE(ini.flag("S", "Missing", false), false);
}

void IniDocumentTest::keepsLongLinesWhole()
{
    const QByteArray longValue(10 * 1024 * 1024, 'v');
    // 10 characters and 290 more make a key of 300. Together with the 10 MiB value it would show a
    // reader that cuts lines at a fixed length.
    const QByteArray path300 = "/articles/" + QByteArray(290, 'p');
    IniDocument ini;
    ini.setValue("Main", "Long", longValue);
    ini.setValue("Files", path300, "0");
    const IniDocument back = IniDocument::fromBytes(ini.toBytes());
    QCOMPARE(back.value("Main", "Long"), longValue);
    QCOMPARE(back.keys("Files"), QByteArrayList{path300});
}

void IniDocumentTest::survivesBinaryInput()
{
    QByteArray noise;
    // A fixed start value gives the same noise in each run, so a failure can be repeated. The
    // unsigned arithmetic wraps around by definition.
    quint32 x = 12345;
    for (int i = 0; i < 200000; ++i) {
        x = x * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of such a generator repeat after few steps.
        noise.append(char(x >> 24));
    }
    // The leading bar ends the last noise line; without it "[Main]" would be stuck to noise and be
    // no header.
    noise += lines("|[Main]|Key=1|");
    IniDocument ini = IniDocument::fromBytes(noise);
    ini.setValue("Main", "Other", "2");
    const IniDocument back = IniDocument::fromBytes(ini.toBytes());
    // Nothing is asserted about what the noise itself parses to, just that an edit made after it
    // survives writing and reading.
    QCOMPARE(back.value("Main", "Other"), QByteArray("2"));
}

void IniDocumentTest::listsEntriesAndSections()
{
    IniDocument ini = IniDocument::fromBytes(lines("[A]|x=1|X=2|y=a=b|[B]|[a]|z=3|[C]|k=v|"));
    // B is left out as empty, and [a] is the twin of [A], so its name is not listed again.
    QCOMPARE(ini.sectionNames(), (QByteArrayList{"A", "C"}));
    // Duplicate keys are listed with their own spelling, in file order. The z of the second
    // section is absent because just the first is read.
    QCOMPARE(ini.keys("a"), (QByteArrayList{"x", "X", "y"}));
    const auto entries = ini.entries("A");
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[1].second, QByteArray("2"));
    QCOMPARE(entries[2].second, QByteArray("a=b"));
    ini.removeKey("A", "x");
    QCOMPARE(ini.value("A", "x"), QByteArray("2")); // the duplicate behind it now answers
    QVERIFY(!ini.hasSection("B"));
    // An empty section is not listed, and its name is listed once, where the entries are read from.
    QCOMPARE(IniDocument::fromBytes(lines("[P]|[Q]|k=1|[P]|k=2|")).sectionNames(), (QByteArrayList{"Q", "P"}));
}

// Section names that are file paths match as the file system matches paths; keys stay case-blind.
// appendValue keeps keys that differ only in case as two entries.
void IniDocumentTest::sectionsNamedByPaths()
{
    // The two headers differ only in the case of one letter, so they are one name or two depending
    // on how paths compare.
    const QByteArray file = lines("[/p/Site.prj]|NrFiles=1||[/p/site.prj]|nrfiles=2||");
    const IniDocument paths = IniDocument::fromBytes(file, IniDocument::SectionNames::FilePaths);
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    // Here both headers name the same path, so the second is a twin and the first answers.
    QCOMPARE(paths.sectionNames(), QByteArrayList{"/p/Site.prj"});
    QCOMPARE(paths.value("/p/site.prj", "NrFiles"), QByteArray("1"));
#else
    // Here they are two sections. Asking for NrFiles still finds "nrfiles", as the path rule does
    // not extend to keys.
    QCOMPARE(paths.sectionNames(), (QByteArrayList{"/p/Site.prj", "/p/site.prj"}));
    QCOMPARE(paths.value("/p/site.prj", "NrFiles"), QByteArray("2"));
#endif
    // Without the path option section names ignore case on each platform, so the first section
    // answers.
    QCOMPARE(IniDocument::fromBytes(file).value("/p/site.prj", "NrFiles"), QByteArray("1"));

    IniDocument files;
    files.appendValue("Files", "/a/Art.txt", "0");
    // setValue would find the entry above, as keys match without regard to case, and change its
    // value instead of adding a line.
    files.appendValue("Files", "/a/art.txt", "1");
    QCOMPARE(files.toBytes(), lines("[Files]|/a/Art.txt=0|/a/art.txt=1||"));
}

QTEST_GUILESS_MAIN(IniDocumentTest)
#include "IniDocumentTest.moc"
