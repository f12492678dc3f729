/*
 * Checks that a Project written by SaveProject() comes back from LoadProject() as it was, and what
 * both do with odd values, damaged files, paths they cannot keep and passwords of another account.
 * Most tests write m_path, look at the raw bytes or at an IniDocument made from them, and load the
 * file again. A RecordingHost takes the messages and the window title, so the tests can read what
 * a user would be told. The tests share one temporary folder, and init() removes the project file
 * before each of them. initTestCase() has to run before any password is protected, because it
 * moves the config folder into the temporary one.
 */
#include "ProjectFile.h"

#include "CodePage.h"
#include "IniDocument.h"
#include "KeptPath.h"
#include "PasswordProtection.h"
#include "RecordingHost.h"
#include "SettingsTable.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each '|' becomes a line end, so "[Files]|/a=0|" stands for two lines. A test file that needs a
// real '|' cannot be written this way.
QByteArray crlf(const char* text)
{
    return QByteArray(text).replace('|', "\r\n");
}

// The project that fixtures/full.prj holds: every setting away from its default.
Project fullProject()
{
    // newFileHasFixedSectionsKeysAndOrder() compares the saved bytes with the fixture, so a value
    // changed here has to change there too. No password is set: it would be stored protected, and
    // the tests that need one add it themselves.
    Project p;
    ProjectSettings& s = p.settings;
    s.HTMLTemplate = QStringLiteral("/t/article.html");
    s.DirectoryTemplate = QStringLiteral("/t/directory.html");
    s.ArticleDirectoryName = QStringLiteral("dog tips");
    s.MetaDescription = QStringLiteral("All about dogs");
    // The two link choices exclude each other after a load, so only one of them may be on here;
    // with both on, the round trip would not give the project back.
    s.chkUseADPN = false;
    s.chkUseHD = true;
    s.LinkToAD = QStringLiteral("/site/index.html");
    s.chkLinkToAD = true;
    p.FilesToUpdate = {QStringLiteral("/site/a.html"), QStringLiteral("/site/b.html")};
    s.chkPrefix = true;
    s.Prefix = -3;
    s.chkAutoIncrease = true;
    s.chkNoDescription = true;
    s.chkIncludeDescription = true;
    s.radioDash = false;
    s.FileExtension = QStringLiteral(".htm");
    s.chkMakeURLs = true;
    s.TargetDirectory = QStringLiteral("/out");
    s.chkABold = true;
    s.chkHItalic = true;
    s.chkUseFRESH = true;
    s.NrArticles = 2;
    s.StartIndex = 5;
    // With AddToLast on, these values and the target folder and extension above decide ADPage:
    // "Dog Tips" and 7 give /out/dog-tips-7.htm, which roundTripKeepsEverySetting() expects.
    ContinuationState& c = p.continuation;
    c.AddToLast = true;
    c.LIndex = 7;
    c.LHeadline = QStringLiteral("Dog Tips");
    c.HeadlineList = {"First", "Second"};
    c.FileNameList = {"first.htm", "second.htm"};
    // The three lists run in step, one entry for each article. The empty second description checks
    // that an empty entry keeps its place.
    c.DescriptionList = {"One", ""};
    p.FilesListBox = {QStringLiteral("/articles/one.txt"), QStringLiteral("/articles/two.doc")};
    s.FTPHostname = QStringLiteral("ftp.example.org");
    s.FTPPort = QStringLiteral("2121");
    s.FTPPassive = true;
    s.FTPUsername = QStringLiteral("me");
    s.FTPDirectory = QStringLiteral("/www");
    s.FTPUseProxy = true;
    s.FTPProxyHostname = QStringLiteral("proxy");
    s.FTPProxyPort = QStringLiteral("8021");
    s.FTPProxyUsername = QStringLiteral("pu");
    s.FTPProxyType = 3;
    s.FTPEncryption = 0;  // as the fixture was written before the setting existed: no key
    s.FTPConnections = 1; // likewise
    s.chkEnableSchedule = true;
    s.comboUploadFrequency = 2;
    return p;
}

// Every stored setting as "name=value", so that a difference names the setting.
QStringList settingsListing(const Project& p)
{
    QStringList listing;
    // Going through the settings table means that a setting added there is compared by the tests
    // without any change here.
    for (const SettingRow& row : settingRows()) {
        listing.append(QLatin1String(row.name) + u'=' + settingText(row, p));
    }
    return listing;
}

// The lists have no row in the settings listing and are compared one by one. A failed QCOMPARE
// returns from this helper only: the test is marked as failed, but its remaining lines still run.
void compareProjects(const Project& a, const Project& b)
{
    QCOMPARE(settingsListing(a), settingsListing(b));
    QCOMPARE(a.continuation.HeadlineList, b.continuation.HeadlineList);
    QCOMPARE(a.continuation.FileNameList, b.continuation.FileNameList);
    QCOMPARE(a.continuation.DescriptionList, b.continuation.DescriptionList);
    QCOMPARE(a.continuation.PageFirstHeadlines, b.continuation.PageFirstHeadlines);
    QCOMPARE(a.FilesListBox, b.FilesListBox);
    QCOMPARE(a.FilesToUpdate, b.FilesToUpdate);
}

// A loaded value by a setting's member name, or one of the values worked out from the settings.
QString loadedValue(const Project& p, const QString& field)
{
    // The settings table is asked first, so the names handled below must not be names of settings.
    if (const SettingRow* row = settingByName(field.toLatin1())) {
        return settingText(*row, p);
    }
    const ProjectSettings& s = p.settings;
    if (field == QLatin1String("link")) {
        return s.chkUseHD ? QStringLiteral("HD") : (s.chkUseADPN ? QStringLiteral("ADPN") : QStringLiteral("none"));
    }
    if (field == QLatin1String("FilesToUpdate")) {
        return p.FilesToUpdate.join(u'|');
    }
    if (field == QLatin1String("HeadlineList")) {
        // Joined with '|', a list of "a" and an empty headline gives "a|", which tells it from a
        // list of "a" alone. An empty list and a list of one empty headline both give an empty
        // text.
        return QString::fromUtf8(p.continuation.HeadlineList.join('|'));
    }
    if (field == QLatin1String("ADPage")) {
        return p.ADPage;
    }
    // This text equals no expected value, so a misspelt field in a data row fails and shows the
    // name instead of passing unnoticed.
    return QStringLiteral("unknown field ") + field;
}

} // namespace

// Qt Test runs the slots in the order declared here, calls init() before each test and each data
// row, and feeds a test from the function of the same name with _data at its end.
class ProjectFileTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void newFileHasFixedSectionsKeysAndOrder();
    void roundTripKeepsEverySetting();
    void sftpSettingsRoundTrip();
    void saveAndLoadTellTheHost();
    void editInPlaceKeepsForeignAndStaleEntries();
    void duplicateAndSpecialPathsInFiles();
    void lineBreakInAPathRefusesTheSave_data();
    void lineBreakInAPathRefusesTheSave();
    void writesOnlyWhenContentChanges();
    void readsOddValues_data();
    void readsOddValues();
    void badInputLoadsDefaults_data();
    void badInputLoadsDefaults();
    void unreadableFileLeavesProjectAsItWas();
    void saveFailureNamesFileAndKeepsUnchanged();
    void passwordsStoredProtectedAndReadPlain();
    void passwordSavedUnderAnotherAccount_data();
    void passwordSavedUnderAnotherAccount();
    void textGoesThroughTheCodePage();
    void missingKeysReadAsANewProject();
    void rowsAreFoundByKeyNameAndMember();

private:
    // Lives as long as the test object and is removed with everything in it, the password key
    // included.
    QTemporaryDir m_dir;
    // Set anew by init(). The file does not exist when a test begins, so a test that wants one has
    // to write it.
    QString m_path;
};

void ProjectFileTest::initTestCase()
{
    // If this fails, Qt Test runs none of the tests, so none of them writes outside a valid
    // temporary folder.
    QVERIFY(m_dir.isValid());
    // The password key goes into this test's own config folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
}

void ProjectFileTest::init()
{
    // The space and the extension matter to other tests: the window title is expected to show "My
    // Site", without folder and ".prj".
    m_path = m_dir.filePath(QStringLiteral("My Site.prj"));
    QFile::remove(m_path);
}

void ProjectFileTest::newFileHasFixedSectionsKeysAndOrder()
{
    Project p = fullProject();
    RecordingHost host;
    QVERIFY(SaveProject(p, m_path, host));
    // Compared byte for byte, so the order of sections and keys counts too. That holds only for a
    // file that did not exist before: a save over an existing file keeps the order it finds there.
    QCOMPARE(readFile(m_path), readFile(QStringLiteral(QUORVEL_TEST_DATA "/fixtures/full.prj")));

    // A project with empty lists writes no LATEST, Headlines or Files section.
    Project empty;
    // Saved under another name, because a save over the first file would edit it in place and
    // leave its sections standing.
    QVERIFY(SaveProject(empty, m_path + QStringLiteral("2"), host));
    const IniDocument ini = IniDocument::fromBytes(readFile(m_path + QStringLiteral("2")));
    QCOMPARE(ini.sectionNames(), (QByteArrayList{"ProjectSpecific", "FTPSpecific"}));
    QCOMPARE(ini.value("ProjectSpecific", "FileExtension"), QByteArray(".html"));
    // A new project asks for TLS when the server offers it; no certificate is trusted yet.
    QCOMPARE(ini.value("FTPSpecific", "Encryption"), QByteArray("1"));
    QVERIFY(!ini.hasKey("FTPSpecific", "TrustedCertificate"));
    // A new project shares its uploads among four sessions; one without the key used one.
    QCOMPARE(ini.value("FTPSpecific", "Connections"), QByteArray("4"));
}

// The SFTP settings: written only once used, the passphrase protected as the passwords are, and a
// Protocol outside the list (a newer program's) read as FTP.
void ProjectFileTest::sftpSettingsRoundTrip()
{
    Project saved = fullProject();
    saved.settings.Protocol = ProtocolSftp;
    saved.settings.TrustedHostKey = QStringLiteral("SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s");
    saved.settings.PrivateKeyFile = QStringLiteral("/home/me/.ssh/id_ed25519");
    saved.settings.PrivateKeyPassphrase = QStringLiteral("open sesame");
    RecordingHost host;
    QVERIFY(SaveProject(saved, m_path, host));
    const QByteArray bytes = readFile(m_path);
    // Searched in the raw bytes, so the passphrase must not show up under any key.
    QVERIFY(!bytes.contains("open sesame"));
    Project loaded;
    QVERIFY(LoadProject(loaded, m_path, host));
    QCOMPARE(loaded.settings.Protocol, ProtocolSftp);
    QCOMPARE(loaded.settings.TrustedHostKey, saved.settings.TrustedHostKey);
    QCOMPARE(loaded.settings.PrivateKeyFile, saved.settings.PrivateKeyFile);
    QCOMPARE(loaded.settings.PrivateKeyPassphrase, saved.settings.PrivateKeyPassphrase);

    IniDocument ini = IniDocument::fromBytes(bytes);
    // Only the protocol is altered. The same project, still holding SFTP from the first load, is
    // then loaded again, so the 0 below has to come from the load and cannot be a leftover.
    ini.setValue("FTPSpecific", "Protocol", "7");
    writeFile(m_path, ini.toBytes());
    QVERIFY(LoadProject(loaded, m_path, host));
    QCOMPARE(loaded.settings.Protocol, 0);
}

void ProjectFileTest::roundTripKeepsEverySetting()
{
    Project saved = fullProject();
    saved.settings.FTPPassword = QStringLiteral("s3cret pass");
    saved.settings.FTPProxyPassword = QStringLiteral("pr\u00F6xy");
    // 10 + 290 + 4 make 304 characters, more than the classic Windows path limit of 260. The
    // length is checked again at the end.
    const QString longPath = QStringLiteral("/articles/") + QString(290, u'x') + QStringLiteral(".txt");
    saved.FilesListBox.append(longPath);
    saved.FilesToUpdate.append(QString()); // an empty entry is kept
    // First headlines of earlier directory pages, HTML and all; the section is there only with them.
    saved.continuation.PageFirstHeadlines = {{3, "<b>Dogs</b> &amp; <a href=\"c.html\">cats</a>"}, {12, "Twelve"}};
    RecordingHost host;
    QVERIFY(SaveProject(saved, m_path, host));
    const IniDocument written = IniDocument::fromBytes(readFile(m_path));
    QCOMPARE(written.sectionNames(),
             (QByteArrayList{"ProjectSpecific", "LATEST", "Headlines", "DirectoryPages", "Files", "FTPSpecific"}));
    // The keys come in the order of their numbers; sorted as text, FirstHeadline12 would stand
    // before FirstHeadline3.
    QCOMPARE(written.keys("DirectoryPages"), (QByteArrayList{"FirstHeadline3", "FirstHeadline12"}));

    Project loaded;
    QVERIFY(LoadProject(loaded, m_path, host));
    compareProjects(loaded, saved);
    // The file on disk still holds the section at this point, so the save has to take it out and
    // not merely leave it unwritten.
    loaded.continuation.PageFirstHeadlines.clear();
    QVERIFY(SaveProject(loaded, m_path, host));
    QVERIFY(!IniDocument::fromBytes(readFile(m_path)).hasSection("DirectoryPages"));
    QCOMPARE(loaded.FilesListBox.last().size(), longPath.size());
    // Worked out while loading and not read from a key: target folder, the last headline in small
    // letters with dashes, LIndex and the extension.
    QCOMPARE(loaded.ADPage, QStringLiteral("/out/dog-tips-7.htm"));
}

void ProjectFileTest::saveAndLoadTellTheHost()
{
    Project p;
    RecordingHost host;
    QVERIFY(SaveProject(p, m_path, host));
    // A successful save does more than write: the project takes the path as its own, is no longer
    // untitled and counts as unchanged.
    QVERIFY(!p.Untitled);
    QVERIFY(p.Unchanged);
    QCOMPARE(p.ProjectPath, m_path);
    QCOMPARE(host.windowTitle, QStringLiteral("Quorvel - My Site"));
    // Exactly one message, so that the user is not told twice.
    QCOMPARE(host.messages.size(), 1);
    QCOMPARE(host.messages[0].title, QStringLiteral("Project Saved"));
    QCOMPARE(host.messages[0].text, QStringLiteral("Project has been saved to:\r\n\r\n") + m_path);
    QCOMPARE(host.messages[0].icon, MessageIcon::Information);

    Project q;
    RecordingHost loadHost;
    QVERIFY(LoadProject(q, m_path, loadHost));
    QVERIFY(!q.Untitled);
    QVERIFY(q.Unchanged);
    QCOMPARE(loadHost.windowTitle, QStringLiteral("Quorvel - My Site"));
    QCOMPARE(loadHost.messages.size(), 1);
    QCOMPARE(loadHost.messages[0].title, QStringLiteral("Project Loaded"));
    QCOMPARE(loadHost.messages[0].text, QStringLiteral("Project has been loaded from:\r\n\r\n") + m_path);

    Project scheduled;
    // AutoRun silences the message about a successful load, while the project is loaded and marked
    // in the same way.
    scheduled.AutoRun = true;
    RecordingHost quiet;
    QVERIFY(LoadProject(scheduled, m_path, quiet));
    QVERIFY(quiet.messages.isEmpty());
    QVERIFY(scheduled.Unchanged);

    // A path where no file stands loads as an empty project.
    Project missing;
    // A value set beforehand shows that the load replaces what the project held, even when there
    // is no file to read.
    missing.settings.HTMLTemplate = QStringLiteral("old");
    QVERIFY(LoadProject(missing, m_dir.filePath(QStringLiteral("none.prj")), quiet));
    QCOMPARE(missing.settings.HTMLTemplate, QString());
    // Empty although a new Project has ".html": a missing file reads like one without the key.
    // NrArticles falls back to its usual 30.
    QCOMPARE(missing.settings.FileExtension, QString());
    QCOMPARE(missing.settings.NrArticles, 30);
}

// A save edits the file it finds. Sections and keys are matched without regard to letter case and
// keep their spelling, unknown ones stay, and numbered entries beyond the new count stay but are
// no longer read. Only Files is taken out and written anew.
void ProjectFileTest::editInPlaceKeepsForeignAndStaleEntries()
{
    writeFile(m_path, crlf("[projectspecific]|Custom=kept|htmltemplate=/old.html|FRESH_Count=3|Headlines=5||"
                           "[LATEST]|File0=/l0|File1=/l1|File2=/l2||"
                           "[Files]|/old.txt=0||"
                           "[Headlines]|Headline0=h0|FileName0=f0|Description0=d0|Headline1=h1|FileName1=f1|"
                           "Description1=d1|Headline2=h2|FileName2=f2|Description2=d2|Headline3=h3|FileName3=f3|"
                           "Description3=d3|Headline4=h4|FileName4=f4|Description4=d4||"
                           "[FTPSpecific]|Hostname=old||[Mine]|x=1||"));
    // Shorter lists than the file holds: one page instead of three, three headlines instead of
    // five.
    Project p;
    p.FilesToUpdate = {QStringLiteral("/n0")};
    p.continuation.HeadlineList = {"a", "b", "c"};
    p.continuation.FileNameList = {"a.html", "b.html", "c.html"};
    p.continuation.DescriptionList = {"", "", ""};
    p.FilesListBox = {QStringLiteral("/new.txt")};
    RecordingHost host;
    QVERIFY(SaveProject(p, m_path, host));

    const QByteArray bytes = readFile(m_path);
    const IniDocument ini = IniDocument::fromBytes(bytes);
    // The old keys are filled in where they stand: htmltemplate is emptied, the counts become 1
    // and 3, and Custom keeps its place between them.
    QVERIFY(bytes.startsWith(crlf("[projectspecific]|Custom=kept|htmltemplate=|FRESH_Count=1|Headlines=3|")));
    // Files moves from third place to the end because it is removed and added again; the others
    // keep their order.
    QCOMPARE(ini.sectionNames(),
             (QByteArrayList{"projectspecific", "LATEST", "Headlines", "FTPSpecific", "Mine", "Files"}));
    QCOMPARE(ini.value("LATEST", "File2"), QByteArray("/l2"));
    QCOMPARE(ini.value("Headlines", "Headline4"), QByteArray("h4"));
    QCOMPARE(ini.value("Headlines", "FileName1"), QByteArray("b.html"));
    QCOMPARE(ini.keys("Files"), QByteArrayList{"/new.txt"});
    QVERIFY(bytes.endsWith(crlf("[Files]|/new.txt=0||")));

    // The counts now hide the stale entries: File1, File2, Headline3 and Headline4 are still in
    // the file but do not come back.
    Project loaded;
    QVERIFY(LoadProject(loaded, m_path, host));
    QCOMPARE(loaded.continuation.HeadlineList, (QByteArrayList{"a", "b", "c"}));
    QCOMPARE(loaded.FilesToUpdate, QStringList{QStringLiteral("/n0")});
}

void ProjectFileTest::duplicateAndSpecialPathsInFiles()
{
    // Paths that differ only in letter case are one file on Windows and macOS, two elsewhere.
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    const bool caseBlindFiles = true;
#else
    const bool caseBlindFiles = false;
#endif
    Project p;
    // Paths are the keys of the Files section, so a path can stand there only once. Of the six
    // paths given, the second /b.txt is dropped and the first keeps its place, which leaves five,
    // or four where letter case does not count.
    p.FilesListBox = {QStringLiteral("/a/Art.txt"), QStringLiteral("/b.txt"), QStringLiteral("/a/art.txt"),
                      QStringLiteral("/a/x=y.txt"), QStringLiteral("/c.txt"), QStringLiteral("/b.txt")};
    QStringList expected = {QStringLiteral("/a/Art.txt"), QStringLiteral("/b.txt"), QStringLiteral("/a/art.txt"),
                            QStringLiteral("/a/x=y.txt"), QStringLiteral("/c.txt")};
    if (caseBlindFiles) {
        // Index 2 is /a/art.txt, which there is the same file as /a/Art.txt before it.
        expected.removeAt(2);
    }
    RecordingHost host;
    QVERIFY(SaveProject(p, m_path, host));
    const IniDocument ini = IniDocument::fromBytes(readFile(m_path));
    QCOMPARE(ini.entries("Files").size(), expected.size());

    // Loaded and saved again, the list stays whole.
    Project loaded;
    QVERIFY(LoadProject(loaded, m_path, host));
    // The path runs up to the last equals sign: the line "/a/x=y.txt=0" has to give back
    // /a/x=y.txt.
    QCOMPARE(loaded.FilesListBox, expected);
    QVERIFY(SaveProject(loaded, m_path, host));
    QVERIFY(LoadProject(loaded, m_path, host));
    QCOMPARE(loaded.FilesListBox, expected);

    // Hand-written lines: no index after the path, an empty path, a duplicate, one in other letters.
    writeFile(m_path, crlf("[Files]|/p=q|=3|/d.txt=0|/D.TXT=1|/d.txt=2||"));
    QVERIFY(LoadProject(loaded, m_path, host));
    // "/p=q" gives /p, since what follows the last equals sign is not part of the path. "=3" has
    // no path and is left out, and the second /d.txt adds nothing.
    QCOMPARE(loaded.FilesListBox,
             caseBlindFiles ? (QStringList{QStringLiteral("/p"), QStringLiteral("/d.txt")})
                            : (QStringList{QStringLiteral("/p"), QStringLiteral("/d.txt"), QStringLiteral("/D.TXT")}));
}

// A path holding a line break could only be saved changed: the save is refused, naming it, and the
// file and the project stay as they were.
void ProjectFileTest::lineBreakInAPathRefusesTheSave_data()
{
    QTest::addColumn<QString>("article");
    QTest::addColumn<QString>("sitePage");
    QTest::addColumn<QString>("shown"); // how the message names the path
    const QString page = QStringLiteral("/site/index.html");
    // The message has to show the break as a visible \n or \r, so the expected text holds a
    // backslash and a letter where the path holds the character itself.
    QTest::newRow("LF in an article") << QStringLiteral("/a/two\nlines.txt") << page
                                      << QStringLiteral("/a/two\\nlines.txt");
    QTest::newRow("CR in an article") << QStringLiteral("/a/two\rlines.txt") << page
                                      << QStringLiteral("/a/two\\rlines.txt");
    QTest::newRow("CR LF in a LATEST page") << QStringLiteral("/a/one.txt") << QStringLiteral("/site/in\r\ndex.html")
                                            << QStringLiteral("/site/in\\r\\ndex.html");
}

void ProjectFileTest::lineBreakInAPathRefusesTheSave()
{
    QFETCH(QString, article);
    QFETCH(QString, sitePage);
    QFETCH(QString, shown);
    Project p;
    // The first path is a good one, so the message has to pick out the offending path and not just
    // name the first.
    p.FilesListBox = {QStringLiteral("/a/first.txt"), article};
    p.FilesToUpdate = {sitePage};
    writeFile(m_path, crlf("[ProjectSpecific]|Prefix=5||"));
    RecordingHost host;
    QVERIFY(!SaveProject(p, m_path, host));
    QCOMPARE(host.messages.size(), 1);
    QCOMPARE(host.messages[0].title, QStringLiteral("Warning"));
    QVERIFY2(host.messages[0].text.contains(shown), qPrintable(host.messages[0].text));
    // The old file is still there byte for byte, so the check must come before anything is
    // written. The project also stays untitled, unlike after a write that fails.
    QCOMPARE(readFile(m_path), crlf("[ProjectSpecific]|Prefix=5||"));
    QVERIFY(p.Untitled);

    QString message;
    QVERIFY(canKeepPathInProject(QStringLiteral("/a/first.txt"), &message));
    // The last row has its break in the site page and a good article, so the page is asked about
    // there and the article in the other rows.
    QVERIFY(!canKeepPathInProject(article == QStringLiteral("/a/one.txt") ? sitePage : article, &message));
    QVERIFY2(message.contains(shown), qPrintable(message));
}

void ProjectFileTest::writesOnlyWhenContentChanges()
{
    Project p = fullProject();
    p.settings.FTPPassword = QStringLiteral("pw");
    RecordingHost host;
    QVERIFY(SaveProject(p, m_path, host));
    // A new file has Files before FTPSpecific, while a save over an existing file puts Files last.
    // From the second save on the order is settled, and only then can a further save leave the
    // bytes alone.
    QVERIFY(SaveProject(p, m_path, host)); // the second save moves Files behind FTPSpecific
    const QByteArray first = readFile(m_path);
    QVERIFY(first.endsWith(crlf("[Files]|/articles/one.txt=0|/articles/two.doc=1||")));
    // Set two days back, because a rewrite shortly after the last save could carry a time too
    // close to tell apart.
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-2);
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(past, QFileDevice::FileModificationTime));
    }
    // The password is part of this too: a protected value that came out differently at each save
    // would change the file here.
    QVERIFY(SaveProject(p, m_path, host));
    QCOMPARE(readFile(m_path), first);
    // Compared in whole seconds, as file systems differ in how finely they store times.
    QCOMPARE(QFileInfo(m_path).lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch());
    // The user is told that the project was saved even when nothing had to be written.
    QCOMPARE(host.messages.last().title, QStringLiteral("Project Saved"));

    p.settings.Prefix = 99;
    QVERIFY(SaveProject(p, m_path, host));
    QVERIFY(QFileInfo(m_path).lastModified() > past);
}

void ProjectFileTest::readsOddValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    // Numbers with 0x are read as hexadecimal: 1 * 16 + 15 = 31.
    QTest::newRow("hex integer") << crlf("[ProjectSpecific]|Prefix=0x1F|") << "Prefix"
                                 << "31";
    QTest::newRow("text in integer") << crlf("[ProjectSpecific]|StartIndex=abc|") << "StartIndex"
                                     << "1";
    QTest::newRow("yes in flag") << crlf("[ProjectSpecific]|chkUseADPN=yes|") << "link"
                                 << "ADPN";
    QTest::newRow("flag any non-zero") << crlf("[ProjectSpecific]|chkPrefix=-7|") << "chkPrefix"
                                       << "1";
    QTest::newRow("link choices both 0") << crlf("[ProjectSpecific]|chkUseADPN=0|chkUseHD=0|") << "link"
                                         << "none";
    // When a file sets both choices, HD wins, so at most one is on after a load.
    QTest::newRow("link choices both 1") << crlf("[ProjectSpecific]|chkUseADPN=1|chkUseHD=1|") << "link"
                                         << "HD";
    QTest::newRow("no FileExtension") << crlf("[ProjectSpecific]|Prefix=1|") << "FileExtension"
                                      << "";
    QTest::newRow("small letters") << crlf("[projectspecific]|fileextension=.php|") << "FileExtension"
                                   << ".php";
    QTest::newRow("underscore") << crlf("[ProjectSpecific]|DashSeparator=0|") << "radioDash"
                                << "0";
    // Numbers outside 1 to 10000 are moved to the nearer end, so 0 becomes 1 and 20000 becomes
    // 10000.
    QTest::newRow("NrArticles 0") << crlf("[ProjectSpecific]|NrArticles=0|") << "NrArticles"
                                  << "1";
    QTest::newRow("NrArticles 20000") << crlf("[ProjectSpecific]|NrArticles=20000|") << "NrArticles"
                                      << "10000";
    // 5 is the last valid proxy type. A larger one becomes -1 and is not moved to 5, since the
    // number names a choice and not an amount.
    QTest::newRow("ProxyType 5") << crlf("[FTPSpecific]|ProxyType=5|") << "FTPProxyType"
                                 << "5";
    QTest::newRow("ProxyType 6") << crlf("[FTPSpecific]|ProxyType=6|") << "FTPProxyType"
                                 << "-1";
    QTest::newRow("UploadFrequency 4") << crlf("[FTPSpecific]|UploadFrequency=4|") << "comboUploadFrequency"
                                       << "-1";
    QTest::newRow("UploadFrequency -1") << crlf("[FTPSpecific]|UploadFrequency=-1|") << "comboUploadFrequency"
                                        << "-1";
    QTest::newRow("no Encryption: none") << crlf("[FTPSpecific]|Hostname=h|") << "Encryption"
                                         << "0";
    QTest::newRow("Encryption 2") << crlf("[FTPSpecific]|Encryption=2|") << "Encryption"
                                  << "2";
    // An encryption value out of range or not a number reads as 0, the same as a missing key.
    QTest::newRow("Encryption 4: none") << crlf("[FTPSpecific]|Encryption=4|") << "Encryption"
                                        << "0";
    QTest::newRow("Encryption -1: none") << crlf("[FTPSpecific]|Encryption=-1|") << "Encryption"
                                         << "0";
    QTest::newRow("Encryption tls: none") << crlf("[FTPSpecific]|Encryption=tls|") << "Encryption"
                                          << "0";
    QTest::newRow("no Connections: one") << crlf("[FTPSpecific]|Hostname=h|") << "Connections"
                                         << "1";
    QTest::newRow("Connections 6") << crlf("[FTPSpecific]|Connections=6|") << "Connections"
                                   << "6";
    // The number of sessions is an amount and is held between 1 and 10: 0 gives 1, 50 gives 10.
    QTest::newRow("Connections 0: one") << crlf("[FTPSpecific]|Connections=0|") << "Connections"
                                        << "1";
    QTest::newRow("Connections 50: ten") << crlf("[FTPSpecific]|Connections=50|") << "Connections"
                                         << "10";
    QTest::newRow("Port default") << crlf("[FTPSpecific]|Hostname=h|") << "FTPPort"
                                  << "21";
    // A key that is present but empty stays empty; the default of 21 is only for a missing key.
    QTest::newRow("Port empty") << crlf("[FTPSpecific]|Port=|") << "FTPPort"
                                << "";
    QTest::newRow("ProxyPort default") << crlf("[FTPSpecific]|Hostname=h|") << "FTPProxyPort"
                                       << "0";
    // The lists are numbered lists (NumberedList.h): a number no key carries is no entry.
    QTest::newRow("missing LATEST entry")
        << crlf("[ProjectSpecific]|FRESH_Count=2||[LATEST]|File1=/b|") << "FilesToUpdate"
        << "/b";
    // The count says 3 but only File0 exists. The list gets one entry and is not filled up with
    // empty ones.
    QTest::newRow("LATEST count beyond its keys")
        << crlf("[ProjectSpecific]|FRESH_Count=3||[LATEST]|File0=/a|") << "FilesToUpdate"
        << "/a";
    // A high key number is no reason to drop an entry: File15000 lies below the count and simply
    // follows File0.
    QTest::newRow("LATEST key numbered beyond 10000")
        << crlf("[ProjectSpecific]|FRESH_Count=20000||[LATEST]|File0=/a|File15000=/b|") << "FilesToUpdate"
        << "/a|/b";
    // Unlike a missing key, a key with an empty value is an entry of its own, hence the '|' at the
    // start of the expected text.
    QTest::newRow("LATEST empty value kept")
        << crlf("[ProjectSpecific]|FRESH_Count=2||[LATEST]|File0=|File1=/b|") << "FilesToUpdate"
        << "|/b";
    QTest::newRow("Headlines count rules")
        << crlf("[ProjectSpecific]|Headlines=1||[Headlines]|Headline0=a|Headline1=b|") << "HeadlineList"
        << "a";
    QTest::newRow("Headlines count beyond its keys")
        << crlf("[ProjectSpecific]|Headlines=3||[Headlines]|Headline0=a|FileName0=a.htm|Description0=|")
        << "HeadlineList"
        << "a";
    // FileName1 alone is enough to make a second entry. Its headline is then empty, which keeps
    // the lists equally long and gives "a|".
    QTest::newRow("headline missing beside its file name")
        << crlf("[ProjectSpecific]|Headlines=2||[Headlines]|Headline0=a|FileName0=a.htm|FileName1=b.htm|")
        << "HeadlineList"
        << "a|";
    QTest::newRow("negative count") << crlf("[ProjectSpecific]|Headlines=-4|") << "HeadlineList"
                                    << "";
    // With AddToLast on, the last headline and LIndex name the page: /o, my-dogs, 4 and .html.
    QTest::newRow("ADPage continued")
        << crlf("[ProjectSpecific]|TargetDirectory=/o|FileExtension=.html|AddToLast=1|LIndex=4|LHeadline=My Dogs|")
        << "ADPage"
        << "/o/my-dogs-4.html";
    // Without AddToLast the name comes from ArticleDirectoryName and StartIndex. No target folder
    // and no extension are set, so nothing stands before or after iphone-tips-0.
    QTest::newRow("ADPage fresh") << crlf("[ProjectSpecific]|ArticleDirectoryName=iPhone tips|StartIndex=0|")
                                  << "ADPage"
                                  << "iphone-tips-0";
}

void ProjectFileTest::readsOddValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    writeFile(m_path, file);
    Project p;
    RecordingHost host;
    QVERIFY(LoadProject(p, m_path, host));
    // These two rules are checked for every row, whichever field it is about: the link choices
    // exclude each other, and each headline has a file name beside it.
    QVERIFY(!(p.settings.chkUseHD && p.settings.chkUseADPN));
    QCOMPARE(p.continuation.FileNameList.size(), p.continuation.HeadlineList.size());
    QCOMPARE(loadedValue(p, field), expected);
}

void ProjectFileTest::badInputLoadsDefaults_data()
{
    QTest::addColumn<QByteArray>("file");
    QByteArray noise;
    quint32 x = 7;
    for (int i = 0; i < 100000; ++i) {
        // A fixed start value gives the same bytes in every run, so a failure can be repeated. The
        // multiplication wraps at 32 bits, which is well defined for unsigned numbers.
        x = x * 1664525u + 1013904223u;
        // The top eight bits are taken because the low bits of such a generator repeat after a
        // short period.
        noise.append(char(x >> 24));
    }
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("binary") << noise;
    // The length is given because the text holds zero bytes, at the first of which it would
    // otherwise end. With 13 bytes, the last two-byte character is cut in half.
    QTest::newRow("UTF-16, odd byte count") << QByteArray("\xFF\xFE[\0P\0]\0\r\0\n\0x", 13);
    QTest::newRow("lines without =") << crlf("[ProjectSpecific]|HTMLTemplate|NrArticles|");
    QTest::newRow("[] and =value") << crlf("[]|=value||[ProjectSpecific]|=x|");
    // Ten million nines fit into no integer. The value has to read as 0, as the test expects, and
    // not as some cut-off number.
    QTest::newRow("10 MB line") << (crlf("[ProjectSpecific]|Prefix=") + QByteArray(10 * 1024 * 1024, '9') + "\r\n");
    // Counts of about two billion with no keys behind them: a load that trusted them would run or
    // reserve memory for that many entries.
    QTest::newRow("huge counts") << crlf("[ProjectSpecific]|Headlines=2000000000|FRESH_Count=0x7FFFFFFF|");
}

void ProjectFileTest::badInputLoadsDefaults()
{
    QFETCH(QByteArray, file);
    writeFile(m_path, file);
    Project p;
    RecordingHost host;
    // Damaged content is no failure: the load succeeds and leaves the defaults. Only a file that
    // cannot be read makes it return false.
    QVERIFY(LoadProject(p, m_path, host));
    QCOMPARE(p.settings.Prefix, 0);
    QCOMPARE(p.settings.NrArticles, 30);
    QVERIFY(p.settings.HTMLTemplate.isEmpty());
    QVERIFY(p.continuation.HeadlineList.size() <= 10000);
    QVERIFY(p.FilesToUpdate.size() <= 10000);
    QVERIFY(p.Unchanged);
}

void ProjectFileTest::unreadableFileLeavesProjectAsItWas()
{
    Project p = fullProject();
    // Both flags are set opposite to what a successful load leaves, so a load that touched them
    // before failing would be noticed.
    p.Untitled = true;
    p.Unchanged = false;
    const QString folder = m_dir.filePath(QStringLiteral("Folder.prj"));
    // A folder with a project's name exists but cannot be read as a file, on any system and with
    // any rights.
    QVERIFY(QDir().mkpath(folder));
    RecordingHost host;
    host.windowTitle = QStringLiteral("Quorvel - Untitled");
    QVERIFY(!LoadProject(p, folder, host));
    QCOMPARE(host.messages.size(), 1);
    QCOMPARE(host.messages[0].title, QStringLiteral("Warning"));
    QCOMPARE(host.messages[0].icon, MessageIcon::Warning);
    QVERIFY2(host.messages[0].text.contains(QLatin1String("Folder.prj")), qPrintable(host.messages[0].text));
    QVERIFY(p.Untitled);
    QVERIFY(!p.Unchanged);
    QVERIFY(p.ProjectPath.isEmpty());
    QCOMPARE(host.windowTitle, QStringLiteral("Quorvel - Untitled"));
    compareProjects(p, fullProject());

    // Saving over something that cannot be read first writes nothing.
    QVERIFY(!SaveProject(p, folder, host));
    QCOMPARE(host.messages.last().title, QStringLiteral("Warning"));
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(!p.Unchanged);

    writeFile(m_path, crlf("[ProjectSpecific]|Prefix=5|"));
    QFile::setPermissions(m_path, QFileDevice::WriteOwner);
    QFile probe(m_path);
    // Permissions do not hold back an account such as root. If the file opens all the same, the
    // rest could not show anything.
    if (probe.open(QIODevice::ReadOnly)) {
        QSKIP("running with rights that read any file");
    }
    QVERIFY(!LoadProject(p, m_path, host));
    QVERIFY(host.messages.last().text.contains(QLatin1String("My Site.prj")));
    // -3 is the value from fullProject(); a 5 would mean that the file was read after all.
    QCOMPARE(p.settings.Prefix, -3);
    QVERIFY(!SaveProject(p, m_path, host));
    // The right to read is given back first, since readFile() needs it to see that the file is
    // unchanged.
    QFile::setPermissions(m_path, QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    QCOMPARE(readFile(m_path), crlf("[ProjectSpecific]|Prefix=5|"));
}

void ProjectFileTest::saveFailureNamesFileAndKeepsUnchanged()
{
    Project p;
    p.Unchanged = false;
    // The missing folder lets the save get as far as writing, and only the write fails.
    const QString path = m_dir.filePath(QStringLiteral("no-such-folder/My Site.prj"));
    RecordingHost host;
    QVERIFY(!SaveProject(p, path, host));
    QCOMPARE(host.messages.size(), 1);
    const RecordingHost::Message& m = host.messages[0];
    QCOMPARE(m.title, QStringLiteral("Warning"));
    QCOMPARE(m.icon, MessageIcon::Warning);
    QVERIFY2(m.text.contains(QLatin1String("MY SITE.PRJ")), qPrintable(m.text));
    QVERIFY2(m.text.contains(QLatin1String("Archive")), qPrintable(m.text));
    // The project has already taken the new path, name and window title, yet Unchanged stays
    // false, so its changes still count as unsaved. A save refused over a line break leaves it
    // untitled instead.
    QVERIFY(!p.Unchanged);
    QVERIFY(!p.Untitled);
    QCOMPARE(p.ProjectPath, path);
    QCOMPARE(host.windowTitle, QStringLiteral("Quorvel - My Site"));
}

void ProjectFileTest::passwordsStoredProtectedAndReadPlain()
{
    Project p;
    p.settings.FTPPassword = QStringLiteral("hunter2");
    RecordingHost host;
    QVERIFY(SaveProject(p, m_path, host));
    const QByteArray bytes = readFile(m_path);
    QVERIFY(!bytes.contains("hunter2"));
    const IniDocument ini = IniDocument::fromBytes(bytes);
    QVERIFY(!ini.value("FTPSpecific", "Password").isEmpty());
    QCOMPARE(ini.value("FTPSpecific", "ProxyPassword"), QByteArray());
    // The password must not reach the user through a message either.
    for (const RecordingHost::Message& m : std::as_const(host.messages)) {
        QVERIFY(!m.text.contains(QLatin1String("hunter2")));
    }

    // A plain password, as older or hand-edited files hold it, reads as it stands and is protected
    // at the next save.
    writeFile(m_path, crlf("[FTPSpecific]|Password=plain pw|ProxyPassword=c2VjcmV0|"));
    Project q;
    QVERIFY(LoadProject(q, m_path, host));
    QCOMPARE(q.settings.FTPPassword, QStringLiteral("plain pw"));
    QCOMPARE(q.settings.FTPProxyPassword, QStringLiteral("c2VjcmV0")); // Base64 that does not decrypt
    QVERIFY(SaveProject(q, m_path, host));
    // Loading alone leaves the plain text in the file; this save replaces it with a protected
    // value, which has to read back the same.
    QVERIFY(!readFile(m_path).contains("plain pw"));
    Project r;
    QVERIFY(LoadProject(r, m_path, host));
    QCOMPARE(r.settings.FTPPassword, QStringLiteral("plain pw"));
    QCOMPARE(r.settings.FTPProxyPassword, QStringLiteral("c2VjcmV0"));
}

void ProjectFileTest::passwordSavedUnderAnotherAccount_data()
{
    // 60 bytes make 80 Base64 characters without padding: a text with the shape of a protected
    // value that this account cannot decrypt.
    const QByteArray foreign = QByteArray(60, 'x').toBase64();
    QTest::addColumn<QByteArray>("mark");
    QTest::newRow("marked") << protectedValueMark(foreign);
    QTest::newRow("older file, no mark") << QByteArray();
    // This mark was made from another text, so it does not match the stored password, which then
    // has to be recognised by its shape.
    QTest::newRow("stale mark") << protectedValueMark("an earlier value");
}

// A password protected for another account (marked so, or of its shape in a file without a matching
// mark) is kept byte for byte by a save, its mark or the lack of one as the file had it (protecting its
// text would make it wrong for the account it belongs to), until a new one is typed.
void ProjectFileTest::passwordSavedUnderAnotherAccount()
{
    QFETCH(QByteArray, mark);
    const QByteArray foreign = QByteArray(60, 'x').toBase64();
    QByteArray file = "[FTPSpecific]\r\nPassword=" + foreign + "\r\n";
    if (!mark.isEmpty()) {
        file += "PasswordMark=" + mark + "\r\n";
    }
    writeFile(m_path, file);
    RecordingHost host;
    Project p;
    QVERIFY(LoadProject(p, m_path, host));
    // The value that cannot be decrypted is held apart from FTPPassword, and the next save can
    // write it back unchanged.
    QCOMPARE(p.settings.FTPPasswordUndecryptable, QString::fromLatin1(foreign));
    // Another setting is changed so that the save really writes the file; an unchanged project
    // would leave it alone and prove nothing.
    p.settings.MetaDescription = QStringLiteral("changed");
    QVERIFY(SaveProject(p, m_path, host));
    IniDocument ini = IniDocument::fromBytes(readFile(m_path));
    QCOMPARE(ini.value("FTPSpecific", "Password"), foreign);
    // A missing mark is not added and a stale one is not renewed, since either would change what
    // the file says about a password that is not this account's.
    QCOMPARE(ini.hasKey("FTPSpecific", "PasswordMark"), !mark.isEmpty());
    QCOMPARE(ini.value("FTPSpecific", "PasswordMark"), mark);

    p.settings.FTPPassword = QStringLiteral("typed again");
    QVERIFY(SaveProject(p, m_path, host));
    ini = IniDocument::fromBytes(readFile(m_path));
    const QByteArray stored = ini.value("FTPSpecific", "Password");
    // A newly typed password replaces the kept one, and its mark is made from the stored,
    // protected text, not from the password itself.
    QCOMPARE(ini.value("FTPSpecific", "PasswordMark"), protectedValueMark(stored));
    Project q;
    QVERIFY(LoadProject(q, m_path, host));
    QCOMPARE(q.settings.FTPPassword, QStringLiteral("typed again"));
    QVERIFY(q.settings.FTPPasswordUndecryptable.isEmpty());

    // Cleared, the password and its mark leave the file.
    q.settings.FTPPassword.clear();
    QVERIFY(SaveProject(q, m_path, host));
    ini = IniDocument::fromBytes(readFile(m_path));
    QVERIFY(!ini.hasKey("FTPSpecific", "PasswordMark"));
}

void ProjectFileTest::textGoesThroughTheCodePage()
{
    qputenv("QUORVEL_CODEPAGE", "windows-1252");
    // The reset makes the changed variable take effect here, and again below once the variable is
    // removed.
    CodePage::reset();
    Project p;
    p.settings.MetaDescription = QStringLiteral("caf\u00E9");
    p.continuation.LHeadline = QStringLiteral("Tips \u4E2D");
    p.FilesListBox = {QStringLiteral("/art/\u00FCber.txt")};
    RecordingHost host;
    // The results are only noted at first. A failed QVERIFY would return at once and leave the
    // other tests with this code page.
    const bool saved = SaveProject(p, m_path, host);
    const QByteArray bytes = readFile(m_path);
    Project loaded;
    const bool loadedOk = LoadProject(loaded, m_path, host);
    qunsetenv("QUORVEL_CODEPAGE");
    CodePage::reset();

    QVERIFY(saved && loadedOk);
    QVERIFY(bytes.contains("MetaDescription=caf\xE9\r\n"));
    // The text is split because \x takes every hex digit that follows, and the b and e of "ber"
    // are hex digits.
    QVERIFY(bytes.contains("/art/\xFC"
                           "ber.txt=0\r\n"));
    QCOMPARE(loaded.settings.MetaDescription, QStringLiteral("caf\u00E9"));
    // Windows-1252 has no place for the last character of the headline, so it is stored as a
    // question mark and lost for good.
    QCOMPARE(loaded.continuation.LHeadline, QStringLiteral("Tips ?"));
    QCOMPARE(loaded.FilesListBox, QStringList{QStringLiteral("/art/\u00FCber.txt")});
}

void ProjectFileTest::missingKeysReadAsANewProject()
{
    writeFile(m_path, crlf("[ProjectSpecific]||[FTPSpecific]|"));
    Project loaded;
    // A leftover value, to show that a missing key clears the extension instead of leaving the old
    // one.
    loaded.settings.FileExtension = QStringLiteral(".old");
    RecordingHost host;
    QVERIFY(LoadProject(loaded, m_path, host));

    // Only FileExtension, Encryption and Connections differ: a file without them reads no extension,
    // no encryption and one session (as before each existed), a new project has ".html", TLS when
    // offered and four sessions.
    QCOMPARE(loaded.settings.FileExtension, QString());
    QCOMPARE(loaded.settings.FTPEncryption, 0);
    QCOMPARE(loaded.settings.FTPConnections, 1);
    // Starts from a new project and changes just the three exceptions, so any other setting whose
    // missing key reads differently from its default fails here by name.
    Project expected;
    expected.settings.FileExtension.clear();
    expected.settings.FTPEncryption = 0;
    expected.settings.FTPConnections = 1;
    QCOMPARE(settingsListing(loaded), settingsListing(expected));
    // A missing text reads as null, not empty: the FTP client sends "USER" without an argument for a
    // null user name, "USER " for an empty one, and servers tell them apart.
    QVERIFY(loaded.settings.FTPUsername.isNull());
    QVERIFY(loaded.settings.FTPDirectory.isNull());
}

void ProjectFileTest::rowsAreFoundByKeyNameAndMember()
{
    for (const SettingRow& row : settingRows()) {
        const QByteArray key = row.key.toByteArray();
        // Compares addresses, so the very same row has to come back. If two rows shared a key, the
        // search would find one of them for both and the test would fail. The small letters check
        // that case does not count.
        QCOMPARE(settingByKey(key.toLower()), &row);
        QCOMPARE(settingByName(row.name), &row);
    }
    QCOMPARE(settingByKey("NoSuchKey"), nullptr);
    // Member and key names differ here: radioDash is stored as DashSeparator, and FTPPassword, two
    // lines down, as Password.
    QCOMPARE(&settingOf(&ProjectSettings::radioDash), settingByKey("DashSeparator"));
    QCOMPARE(&settingOf(&ProjectSettings::NrArticles), settingByKey("NrArticles"));
    QCOMPARE(&settingOf(&ProjectSettings::FTPPassword), settingByKey("Password"));
}

QTEST_GUILESS_MAIN(ProjectFileTest)
#include "ProjectFileTest.moc"
