/*
 * Checks, byte for byte, how an article text and a template become an HTML page, from parsing to
 * the saved file. Bytes are parsed into an ArticleEntry, MakePageName adds the page's file name,
 * and BuildArticlePage fills a prepared template from both. The name has to be set before the page
 * is built, because the clickable keyword links to it. Most cases are rows of a "_data" function
 * that the test of the same name fetches; the others use real files in a temporary folder. The
 * code page is state shared by the whole process, so the one test that changes it puts it back.
 */
#include "ArticlePage.h"
#include "ArticleReader.h"
#include "ArticleTemplate.h"
#include "CodePage.h"
#include "PageName.h"
#include "RecordingHost.h"
#include "TestFiles.h"
#include "TextFile.h"
#include "UrlLinker.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Skips the file layer by handing over bytes as already decoded text. A failed parse is only
// logged and the entry is returned as it stands, so the caller notices it through its own
// comparisons.
ArticleEntry parse(const QByteArray& text, bool noDescription = false, const QString& path = QStringLiteral("/a/x.txt"))
{
    ArticleEntry entry;
    QString error;
    const ArticleReadResult result = parseArticle(path, TextFile::Decoded{text, false}, noDescription, &entry, &error);
    if (result != ArticleReadResult::Ok) {
        qWarning() << error;
    }
    return entry;
}

// Prepares the template afresh for each call and returns just the page text, so a row covers
// template preparation and filling together.
QByteArray build(const QByteArray& templateText, const ArticleEntry& entry, const ProjectSettings& settings = {})
{
    return BuildArticlePage(prepareArticleTemplate(templateText), entry, settings).text;
}

} // namespace

// Qt Test runs the private slots as tests and pairs each with its row provider by name: renaming
// readArticle without readArticle_data would leave it without rows.
class ArticlePagesTest : public QObject
{
    Q_OBJECT

private slots:
    void readArticle_data();
    void readArticle();
    void tooFewLines_data();
    void tooFewLines();
    void keyword_data();
    void keyword();
    void pageName_data();
    void pageName();
    void titleTakesHeadline_data();
    void titleTakesHeadline();
    void buildPage_data();
    void buildPage();
    void stripTitleItalics_data();
    void stripTitleItalics();
    void utf16ArticleGivesUtf16Page();
    void badInputDoesNotHang();
    void unreadableFiles();
    void singleByteCodePage();
};

void ArticlePagesTest::readArticle_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("noDescription");
    QTest::addColumn<QByteArrayList>("tokens"); // name, value, name, value...
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QByteArray>("headline");
    QTest::addColumn<QByteArrayList>("body");

    // After any token lines, the first line is the description, the second the headline and the
    // rest the body.
    QTest::newRow("plain") << QByteArray("Desc\r\nHead\r\nOne\r\nTwo\r\n") << false << QByteArrayList{}
                           << QByteArray("Desc") << QByteArray("Head") << QByteArrayList{"One", "Two"};
    // The split is at the first "=" and nothing is trimmed: "A = b=c" gives the name "A " and the
    // value " b=c".
    QTest::newRow("tokens, spaces kept") << QByteArray("SITENAME=Garden Tips\nA = b=c\nDesc\nHead\n") << false
                                         << QByteArrayList{"SITENAME", "Garden Tips", "A ", " b=c"}
                                         << QByteArray("Desc") << QByteArray("Head") << QByteArrayList{};
    // A leading line with "=" counts as a token even if it reads like a description, so the
    // description moves on to the next line.
    QTest::newRow("first real line with = is a token")
        << QByteArray("E=mc2 made simple\nDesc\nHead\nBody") << false << QByteArrayList{"E", "mc2 made simple"}
        << QByteArray("Desc") << QByteArray("Head") << QByteArrayList{"Body"};
    // A line holding just blanks or control characters is dropped wherever it stands, here also
    // the \x01 line between description and headline. A line that is kept keeps its outer blanks,
    // as " Desc " and "P2  " show.
    QTest::newRow("blank lines dropped, spaces kept")
        << QByteArray("\n  \t\n Desc \r\r\n\x01\nHead\n\n   \nP1\n\nP2  ") << false << QByteArrayList{}
        << QByteArray(" Desc ") << QByteArray("Head") << QByteArrayList{"P1", "P2  "};
    QTest::newRow("no description") << QByteArray("Head\nBody\n") << true << QByteArrayList{} << QByteArray()
                                    << QByteArray("Head") << QByteArrayList{"Body"};
    // Vertical tab, form feed and U+2028 (E2 80 A8) end a line too. A NUL ends the whole text, so
    // "more" is lost although it has its own line. The literal is split before "B2" because those
    // characters are hex digits and would join the \xA8 escape. QByteArrayLiteral keeps the bytes
    // after the NUL, which a plain C string constructor would cut off.
    QTest::newRow("other breaks and NUL")
        << QByteArrayLiteral("D\vH\fB1\xE2\x80\xA8"
                             "B2\0hidden\nmore")
        << false << QByteArrayList{} << QByteArray("D") << QByteArray("H") << QByteArrayList{"B1", "B2"};
    // Token lines end at the first line without "=", so x=1 below the headline stays text.
    QTest::newRow("= after the token lines is body") << QByteArray("D\nH\nx=1") << false << QByteArrayList{}
                                                     << QByteArray("D") << QByteArray("H") << QByteArrayList{"x=1"};
}

void ArticlePagesTest::readArticle()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, noDescription);
    QFETCH(QByteArrayList, tokens);
    QFETCH(QByteArray, description);
    QFETCH(QByteArray, headline);
    QFETCH(QByteArrayList, body);

    const ArticleEntry e = parse(text, noDescription);
    // Flattened to name, value, name, value so that one comparison covers the order of the tokens
    // as well as their contents.
    QByteArrayList flatTokens;
    for (const auto& [name, value] : e.Tokens) {
        flatTokens << name << value;
    }
    QCOMPARE(flatTokens, tokens);
    QCOMPARE(e.Description, description);
    QCOMPARE(e.Headline, headline);
    QCOMPARE(e.BodyLines, body);
}

void ArticlePagesTest::tooFewLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("noDescription");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("blank only") << QByteArray(" \r\n\t\n") << true;
    // Token lines do not count towards the lines an article needs, so even without a description
    // the headline is lacking here.
    QTest::newRow("tokens only") << QByteArray("A=1\nB=2\n") << true;
    // One line remains after the token, but two are needed: it would be the description, with no
    // headline after it.
    QTest::newRow("one line with description expected") << QByteArray("A=1\nHeadline only") << false;
    // The size is passed because the text starts with NUL: without the 8 the array would be empty
    // and repeat the first row. Nothing before the NUL means no lines at all.
    QTest::newRow("binary zero first") << QByteArray("\0abc\ndef", 8) << true;
}

void ArticlePagesTest::tooFewLines()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, noDescription);
    ArticleEntry entry;
    QString error;
    QCOMPARE(
        parseArticle(QStringLiteral("/x/short.txt"), TextFile::Decoded{text, false}, noDescription, &entry, &error),
        ArticleReadResult::TooFewLines);
    // The message has to name the file, so that the user can find the short article in a long
    // list.
    QVERIFY2(error.contains(QStringLiteral("short.txt")), qPrintable(error));
}

void ArticlePagesTest::keyword_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("keyword");
    QTest::newRow("dashes") << QStringLiteral("/a/my-first-article.txt") << QByteArray("My First Article");
    // Dashes become blanks and start a new capital; an underscore does neither, so "my_article"
    // stays one word.
    QTest::newRow("underscore kept") << QStringLiteral("/a/my_article.txt") << QByteArray("My_article");
    QTest::newRow("spaces kept") << QStringLiteral("/a/Summer Notes.txt") << QByteArray("Summer Notes");
    // The extension is cut at the last dot: "v1.2-notes.txt" leaves "v1.2-notes", which becomes
    // "V1.2 Notes".
    QTest::newRow("last dot only") << QStringLiteral("/a/v1.2-notes.txt") << QByteArray("V1.2 Notes");
    // The dot in the folder name must not be taken for the start of an extension.
    QTest::newRow("no extension") << QStringLiteral("/a.b/readme") << QByteArray("Readme");
    QTest::newRow("non-ascii unchanged") << QStringLiteral("/a/\u00e9t\u00e9-x.txt")
                                         << QByteArray("\xC3\xA9t\xC3\xA9 X");
}

void ArticlePagesTest::keyword()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, keyword);
    QCOMPARE(keywordFromFileName(path), keyword);
}

void ArticlePagesTest::pageName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<bool>("autoIncrease");
    QTest::addColumn<bool>("dash");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("counterAfter");

    // The separator setting applies after the prefix and to dashes in the name alike: 7 and
    // "10-tips" give "7_10_tips". Without auto increase the counter stays 7.
    QTest::newRow("underscore with prefix") << QStringLiteral("/a/10-tips.txt") << true << false << false
                                            << QStringLiteral(".htm") << QStringLiteral("7_10_tips.htm") << 7;
    // The counter is raised after use: this page gets 7, and 8 is left for the next one.
    QTest::newRow("dash with prefix, auto") << QStringLiteral("/a/10-tips.txt") << true << true << true
                                            << QStringLiteral(".htm") << QStringLiteral("7-10-tips.htm") << 8;
    // The counter belongs to the prefix, so it stands still when no prefix is written. Blanks in
    // the file name are kept, whichever separator is chosen.
    QTest::newRow("auto without prefix does nothing")
        << QStringLiteral("/a/Summer Notes.txt") << false << true << true << QStringLiteral(".html")
        << QStringLiteral("Summer Notes.html") << 7;
    // The extension is appended exactly as set, with no dot supplied: "x" and "php" give "xphp".
    QTest::newRow("no dot in extension") << QStringLiteral("/a/x.txt") << false << false << true
                                         << QStringLiteral("php") << QStringLiteral("xphp") << 7;
    QTest::newRow("no extension on the file") << QStringLiteral("/a.d/readme") << false << false << true
                                              << QStringLiteral(".html") << QStringLiteral("readme.html") << 7;
    QTest::newRow("case kept") << QStringLiteral("/a/My-Page.TXT") << false << false << false << QStringLiteral(".HTML")
                               << QStringLiteral("My_Page.HTML") << 7;
}

void ArticlePagesTest::pageName()
{
    QFETCH(QString, path);
    QFETCH(bool, prefix);
    QFETCH(bool, autoIncrease);
    QFETCH(bool, dash);
    QFETCH(QString, extension);
    QFETCH(QString, name);
    QFETCH(int, counterAfter);

    ProjectSettings s;
    s.chkPrefix = prefix;
    s.chkAutoIncrease = autoIncrease;
    s.radioDash = dash;
    s.FileExtension = extension;
    ArticleEntry e;
    e.SourcePath = path;
    // Passed by reference and changed in place; it starts at 7 to match the prefix in the expected
    // names.
    int counter = 7;
    MakePageName(e, s, counter);
    QCOMPARE(e.PageName, name);
    QCOMPARE(counter, counterAfter);
}

void ArticlePagesTest::titleTakesHeadline_data()
{
    QTest::addColumn<QByteArray>("templateText");
    QTest::addColumn<bool>("expected");
    QTest::newRow("in title") << QByteArray("<html><Title>%MAINHEADLINE% - Site</tItle>") << true;
    QTest::newRow("outside title") << QByteArray("<title>Site</title><h1>%MAINHEADLINE%</h1>") << false;
    QTest::newRow("no title tags") << QByteArray("<h1>%MAINHEADLINE%</h1>") << false;
    // Without an opening tag, whatever precedes the closing tag counts as title.
    QTest::newRow("only closing tag") << QByteArray("%MAINHEADLINE%</title>") << true;
    // This check ignores case although filling in the main tokens does not, so the flag can be
    // true for a token that is later left as it is.
    QTest::newRow("title search is case-blind") << QByteArray("<title>%mainheadline%</title>") << true;
}

void ArticlePagesTest::titleTakesHeadline()
{
    QFETCH(QByteArray, templateText);
    QFETCH(bool, expected);
    QCOMPARE(prepareArticleTemplate(templateText).TitleTakesHeadline, expected);
}

void ArticlePagesTest::buildPage_data()
{
    QTest::addColumn<QByteArray>("templateText");
    QTest::addColumn<QByteArray>("article");
    QTest::addColumn<QString>("path");
    // The numbers are bits to be combined: 1 | 16 asks for italics in headings and for an article
    // without description.
    QTest::addColumn<int>("options"); // 1 HItalic, 2 ABold, 4 AItalic, 8 URLs, 16 NoDescription
    QTest::addColumn<QByteArray>("expected");

    const QString garden = QStringLiteral("/a/garden-tools.txt");
    // Each body line becomes a paragraph with its own CRLF. The second CRLF at the end is the
    // template's: its last line gets a break even if it had none, and its \n is written as CRLF.
    QTest::newRow("main tokens, template without final break")
        << QByteArray("%MAINKEYWORD%|%MAINHEADLINE%|%MAINDESCRIPTION%\n%MAINBODY%") << QByteArray("D\nH\nB1\nB2")
        << garden << 0 << QByteArray("Garden Tools|H|D\r\n<p>B1</p>\r\n<p>B2</p>\r\n\r\n");
    QTest::newRow("main tokens need capitals")
        << QByteArray("%mainheadline%") << QByteArray("D\nH") << garden << 0 << QByteArray("%mainheadline%\r\n");
    QTest::newRow("article tokens ignore case, all occurrences")
        << QByteArray("%sitename% %SiteName% %SITENAME%") << QByteArray("SITENAME=Garden Tips\nD\nH") << garden << 0
        << QByteArray("Garden Tips Garden Tips Garden Tips\r\n");
    // The blank before "=" is part of the name, so "%SITENAME %" is replaced and "%SITENAME%" is
    // not; the value keeps its leading blank.
    QTest::newRow("token name with its blank")
        << QByteArray("[%SITENAME %][%SITENAME%]") << QByteArray("SITENAME = Garden\nD\nH") << garden << 0
        << QByteArray("[ Garden][%SITENAME%]\r\n");
    // This row fixes what is replaced inside article text: article tokens and the clickable
    // keyword are, the main keyword is not. Filling in %MAINKEYWORD% after the body has gone in
    // would break it.
    QTest::newRow("tokens inside article text, not main keyword")
        << QByteArray("%MAINHEADLINE%/%MAINBODY%")
        << QByteArray("NAME=Bob\nD\nHi %name%\n%MAINKEYWORD% %CLICKABLEKEYWORD%") << garden << 0
        << QByteArray("Hi Bob/<p>%MAINKEYWORD% <a href=\"garden-tools.html\">Garden Tools</a></p>\r\n\r\n");
    QTest::newRow("clickable keyword case-blind")
        << QByteArray("%clickableKeyword%") << QByteArray("D\nH") << garden << 0
        << QByteArray("<a href=\"garden-tools.html\">Garden Tools</a>\r\n");
    // With no description the headline stands in for it, without the italics that the headline
    // itself gets.
    QTest::newRow("no description shows plain headline")
        << QByteArray("%MAINDESCRIPTION%|%MAINHEADLINE%") << QByteArray("Garden tools now") << garden << (1 | 16)
        << QByteArray("Garden tools now|<i>Garden tools</i> now\r\n");
    // The keyword "Garden Tools" matches "Garden tools" whatever the case, and the headline keeps
    // its own spelling. Tags inside a title would be shown as text, hence none there.
    QTest::newRow("italics in headings, none in title")
        << QByteArray("<title>%MAINHEADLINE% - Site</title>\n<h1>%MAINHEADLINE%</h1>")
        << QByteArray("D\nGarden tools now") << garden << 1
        << QByteArray("<title>Garden tools now - Site</title>\r\n<h1><i>Garden tools</i> now</h1>\r\n");
    QTest::newRow("body bold and italic, then URLs")
        << QByteArray("%MAINBODY%") << QByteArray("D\nH\nGood garden tools, see www.x.org now") << garden << (2 | 4 | 8)
        << QByteArray(
               "<p>Good <b><i>garden tools</i></b>, see <a href=\"http://www.x.org\">www.x.org</a> now</p>\r\n\r\n");
    // Existing links must be recognised in any case, or the address inside HREF would be wrapped
    // in a second link.
    QTest::newRow("URLs: a link in capitals is not linked again")
        << QByteArray("%MAINBODY%") << QByteArray("D\nH\n<A HREF=\"http://upper.example\">u</A> and http://x.y")
        << garden << 8
        << QByteArray(
               "<p><A HREF=\"http://upper.example\">u</A> and <a href=\"http://x.y\">http://x.y</a></p>\r\n\r\n");
    QTest::newRow("no body lines") << QByteArray("[%MAINBODY%]") << QByteArray("D\nH") << garden << 0
                                   << QByteArray("[]\r\n");
    // The token has the name "%" and the value "%", so its placeholder is "%%%". With the headline
    // "%%" put in, the first line is six percent signs, which shrink to two. The lone "%" on the
    // second line matches nothing and stays.
    QTest::newRow("percent everywhere") << QByteArray("%%%MAINHEADLINE%%%\n%") << QByteArray("%=%\nD\n%%") << garden
                                        << 0 << QByteArray("%%\r\n%\r\n");
    QTest::newRow("line breaks inside a value") << QByteArray("%MAINHEADLINE%\r%MAINBODY%") << QByteArray("D\nH\nB")
                                                << garden << 0 << QByteArray("H\r\n<p>B</p>\r\n\r\n");
    // A curly quote (E2 80 9D) does not delimit an HTML attribute, so template preparation turns
    // it into a straight one.
    QTest::newRow("curly quote in template") << QByteArray("<a href=\xE2\x80\x9Dx\xE2\x80\x9D>") << QByteArray("D\nH")
                                             << garden << 0 << QByteArray("<a href=\"x\">\r\n");
}

void ArticlePagesTest::buildPage()
{
    QFETCH(QByteArray, templateText);
    QFETCH(QByteArray, article);
    QFETCH(QString, path);
    QFETCH(int, options);
    QFETCH(QByteArray, expected);

    ProjectSettings s;
    s.chkHItalic = options & 1;
    s.chkABold = options & 2;
    s.chkAItalic = options & 4;
    s.chkMakeURLs = options & 8;
    s.chkNoDescription = options & 16;
    // The description setting must be known before parsing, since it decides whether the first
    // line is the description or the headline.
    ArticleEntry e = parse(article, s.chkNoDescription, path);
    int counter = 0;
    // Needed before building, as the expected links contain "garden-tools.html". The counter plays
    // no part because the prefix is off.
    MakePageName(e, s, counter);
    QCOMPARE(build(templateText, e, s), expected);
}

void ArticlePagesTest::stripTitleItalics_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    // One opening and one closing tag are removed, in any case; the second pair in the title and
    // the pair outside it stay.
    QTest::newRow("first pair only") << QByteArray("<TITLE>a <i>b</I> <i>c</i></title><i>x</i>")
                                     << QByteArray("<TITLE>a b <i>c</i></title><i>x</i>");
    // The two tags are looked for separately, so they go even when they stand in the wrong order.
    QTest::newRow("closing before opening") << QByteArray("<title></i>a<i></title>") << QByteArray("<title>a</title>");
    // Without a closing title tag there is no telling where the title ends, so the text is left
    // alone.
    QTest::newRow("no closing title") << QByteArray("<title><i>a</i>") << QByteArray("<title><i>a</i>");
    QTest::newRow("italics outside only")
        << QByteArray("<i>a</i><title>b</title>") << QByteArray("<i>a</i><title>b</title>");
}

void ArticlePagesTest::stripTitleItalics()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(StripTitleItalics(text), expected);
}

void ArticlePagesTest::utf16ArticleGivesUtf16Page()
{
    QTemporaryDir dir;
    const QString article16 = dir.filePath(QStringLiteral("caf\u00e9.txt"));
    const QString article8 = dir.filePath(QStringLiteral("plain.txt"));
    const QString text = QStringLiteral("Beschreibung\r\nCaf\u00e9 \u20ac\r\nK\u00f6rper\r\n");
    writeFile(article16, utf16le(text).append('\x41')); // odd byte count: the last byte is ignored
    writeFile(article8, text.toUtf8());

    RecordingHost host;
    const ArticleTemplate tpl = prepareArticleTemplate("<h1>%MAINHEADLINE%</h1>%MAINBODY%");
    // Both files must give the same UTF-8 headline; what differs is WasUtf16, which is passed on
    // when saving so that each page gets its article's encoding.
    for (const QString& path : {article16, article8}) {
        ArticleEntry e;
        QString error;
        QCOMPARE(ReadArticle(path, false, host, &e, &error), ArticleReadResult::Ok);
        QCOMPARE(e.Headline, QByteArray("Caf\xC3\xA9 \xE2\x82\xAC"));
        const QString out = path + QStringLiteral(".html");
        QVERIFY2(SaveArticlePage(BuildArticlePage(tpl, e, {}).text, out, e.WasUtf16, &error), qPrintable(error));
        const QString page = QStringLiteral("<h1>Caf\u00e9 \u20ac</h1><p>K\u00f6rper</p>\r\n\r\n");
        QCOMPARE(readFile(out), path == article16 ? utf16le(page) : page.toUtf8());
    }
}

void ArticlePagesTest::badInputDoesNotHang()
{
    // A huge body, 10,000 tokens and binary bytes: a page still comes out, in reasonable time.
    QByteArray tokens;
    for (int i = 0; i < 10000; ++i) {
        tokens += "T" + QByteArray::number(i) + "=v" + QByteArray::number(i) + "\n";
    }
    // The two tokens in the first body line prove that a late and an early entry are found, one of
    // them in another case. The second body line is 50 MB without a break.
    ArticleEntry e = parse(tokens + "D\nH\n%T9999% %t5%\n" + QByteArray(50 * 1024 * 1024, 'x'));
    QCOMPARE(e.Tokens.size(), 10000);
    QCOMPARE(e.BodyLines.size(), 2);
    ProjectSettings s;
    // The default path gives the keyword "X", so emphasis and link search both have to scan the
    // long run of x. The size check below also shows that no tag was put into it.
    s.chkABold = s.chkMakeURLs = true;
    const QByteArray page = build("%MAINBODY%", e, s);
    QVERIFY(page.startsWith("<p>v9999 v5</p>\r\n<p>xxx"));
    // The 28 extra bytes are 17 for the first paragraph with its CRLF, 9 for the tags and CRLF
    // around the long line, and 2 for the template's final break.
    QCOMPARE(page.size(), 50 * 1024 * 1024 + 28);

    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); ++i) {
        // The factor is odd, so each run of 256 bytes holds every byte value once, NUL and line
        // breaks included, and the data is the same on each run.
        binary[i] = char((i * 7919 + 13) % 256);
    }
    ArticleEntry b;
    QString error;
    const ArticleReadResult r = parseArticle(QStringLiteral("/x/b.bin"), TextFile::decode(binary), false, &b, &error);
    // Either result will do for such bytes; what matters is that the parser returns.
    QVERIFY(r == ArticleReadResult::Ok || r == ArticleReadResult::TooFewLines);
}

void ArticlePagesTest::unreadableFiles()
{
    QTemporaryDir dir;
    RecordingHost host;
    ArticleEntry e;
    QString error;
    QCOMPARE(ReadArticle(dir.filePath(QStringLiteral("missing.txt")), false, host, &e, &error),
             ArticleReadResult::Unreadable);
    QVERIFY(error.contains(QStringLiteral("missing.txt")));
    // A file far larger than any article (here sparse: it takes no disk space) is refused unread.
    QFile huge(dir.filePath(QStringLiteral("disk-image.txt")));
    // One byte over the limit is enough to be refused, and resize sets that length without writing
    // any data.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(MaxArticleBytes + 1));
    huge.close();
    QCOMPARE(ReadArticle(huge.fileName(), false, host, &e, &error), ArticleReadResult::Unreadable);
    QVERIFY2(error.contains(QStringLiteral("disk-image.txt")) && error.contains(QStringLiteral("larger than 64 MB")),
             qPrintable(error));
    ArticleTemplate t;
    // A folder given as template must fail with a message that says so.
    QVERIFY(!LoadArticleTemplate(dir.path(), &t, &error));
    QVERIFY(error.contains(QStringLiteral("folder")));
    // Saving does not create missing parent folders; it fails and names the page.
    QVERIFY(!SaveArticlePage("x", dir.filePath(QStringLiteral("no/such/folder/p.html")), false, &error));
    QVERIFY(error.contains(QStringLiteral("p.html")));
}

void ArticlePagesTest::singleByteCodePage()
{
    // The variable is changed first and reset() called after it, here and in the guard below, so
    // that CodePage takes up the new setting.
    qputenv("QUORVEL_CODEPAGE", "windows-1252");
    CodePage::reset();
    // A failed QCOMPARE returns from the function at once. The guard still runs then, so no other
    // test is left in this code page.
    const auto restore = qScopeGuard([] {
        qunsetenv("QUORVEL_CODEPAGE");
        CodePage::reset();
    });

    // The curly closing quote is the single byte 0x94 here, in the template and before an address.
    QCOMPARE(prepareArticleTemplate("<a href=\x94x\x94>").text, QByteArray("<a href=\"x\">\r\n"));
    // The quote before the address marks it as an attribute value, so it is not linked. The quotes
    // stay curly here: straightening them is the work of template preparation.
    QCOMPARE(MakeUrlsClickable("<a href=\x94http://a.b\x94>"), QByteArray("<a href=\x94http://a.b\x94>"));

    // A UTF-16 article becomes 8-bit text in the code page and its page UTF-16 again; a character the
    // code page lacks becomes "?".
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("caf\u00e9-\u20ac.txt"));
    writeFile(path, utf16le(QStringLiteral("D\r\nCaf\u00e9 \u20ac \u0416\r\n")));
    RecordingHost host;
    ArticleEntry e;
    QString error;
    QCOMPARE(ReadArticle(path, false, host, &e, &error), ArticleReadResult::Ok);
    QCOMPARE(e.Headline, QByteArray("Caf\xE9 \x80 ?"));
    // The keyword comes from the file name, which goes through the same code page; its dash
    // becomes a blank.
    QCOMPARE(e.Keyword, QByteArray("Caf\xE9 \x80"));
    const QString out = dir.filePath(QStringLiteral("page.html"));
    QVERIFY(SaveArticlePage(BuildArticlePage(prepareArticleTemplate("%MAINHEADLINE%"), e, {}).text, out, true, &error));
    QCOMPARE(readFile(out), utf16le(QStringLiteral("Caf\u00e9 \u20ac ?\r\n")));
}

// Supplies main() with a core application and no GUI, so the tests need no display. The moc file
// is included below because the Q_OBJECT class is declared in a source file rather than a header.
QTEST_GUILESS_MAIN(ArticlePagesTest)
#include "ArticlePagesTest.moc"
