#include "CommandRun.h"
#include "DataFolder.h"
#include "TestFiles.h"
#include "UploadTestSite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The "build" command: builds by the program, run as a user (or a script) runs it (standard input is no
// terminal, so nothing is asked); refusals inside the test's process.
class BuildCommandTest : public QObject
{
    Q_OBJECT

private:
    // One test object serves all tests, so this folder lives through the whole run and init() has
    // to restore its contents.
    QTemporaryDir dir;
    QString project;
    QString site;

    ProgramRun run(const QStringList& arguments)
    {
        return runQuorvel(QStringList{QStringLiteral("build")} + arguments);
    }

    void write(const QString& name, const QByteArray& bytes) { writeFile(dir.filePath(name), bytes); }

private slots:
    void init();
    void buildsAndContinues();
    void noSaveAndSkip();
    void failures_data();
    void failures();
    void failedUploadLeavesTheProjectAsBefore();
    void pagesOutsideTheOutputFolderAreNamed_data();
    void pagesOutsideTheOutputFolderAreNamed();
};

void BuildCommandTest::init()
{
    QVERIFY(dir.isValid());
    site = dir.filePath(QStringLiteral("site"));
    // Pages from an earlier test would otherwise satisfy, or spoil, the checks for files that
    // should or should not exist.
    QDir(site).removeRecursively();
    write(QStringLiteral("a.tpl"), "<h1>%MAINHEADLINE%</h1>%MAINBODY%");
    write(QStringLiteral("d.tpl"), "<h1>%MAPNAME%</h1>%LISTOFARTICLES%");
    write(QStringLiteral("one.txt"), "D1\nH1\nB1\n");
    write(QStringLiteral("two.txt"), "D2\nH2\nB2\n");
    const QByteArray d = dir.path().toLocal8Bit();
    project = dir.filePath(QStringLiteral("p.prj"));
    // HTMLTemplate lays out the article pages and ArticleTemplate the directory pages. The project
    // starts without AddToLast, Prefix or Headlines, so finding them later shows that the build
    // saved them.
    write(QStringLiteral("p.prj"), "[ProjectSpecific]\r\nHTMLTemplate=" + d + "/a.tpl\r\nArticleTemplate=" + d +
                                       "/d.tpl\r\nArticleDirectoryName=notes\r\nFileExtension=.html\r\n"
                                       "TargetDirectory=" +
                                       d + "/site\r\nNrArticles=5\r\n\r\n[Files]\r\n" + d + "/one.txt=0\r\n" + d +
                                       "/two.txt=1\r\n");
}

void BuildCommandTest::buildsAndContinues()
{
    const ProgramRun first = run({project, QStringLiteral("--yes")});
    QCOMPARE(first.exitCode, 0);
    // One summary on standard output, the build's line first, then where the pages are; progress as
    // plain lines on standard error.
    QVERIFY2(first.outputText().startsWith(
                 QStringLiteral("Build: 2 article page(s) (2 written, 0 left as they were), 1 directory page(s); 2 "
                                "files have been processed.\nPages: %1\nTime: ")
                     .arg(QDir::toNativeSeparators(site))),
             qPrintable(first.outputText()));
    QVERIFY2(first.errorText().endsWith(QStringLiteral("Build: 2/2 articles\n")), qPrintable(first.errorText()));
    QVERIFY(!first.errorText().contains(u'\r') && !first.errorText().contains(u'\x1b'));
    QCOMPARE(readFile(site + QStringLiteral("/one.html")), QByteArray("<h1>H1</h1><p>B1</p>\r\n\r\n"));
    QVERIFY(readFile(site + QStringLiteral("/notes-1.html")).contains("two.html"));
    const QByteArray saved = readFile(project);
    QVERIFY(saved.contains("AddToLast=1"));
    QVERIFY(saved.contains("Prefix=2"));

    // The next build continues the same directory page and overwrites without asking.
    write(QStringLiteral("one.txt"), "D1\nH1 new\nB1\n");
    const ProgramRun second = run({project});
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(readFile(site + QStringLiteral("/one.html")), QByteArray("<h1>H1 new</h1><p>B1</p>\r\n\r\n"));
    // Only the changed article's page was written again.
    QVERIFY2(
        second.outputText().startsWith(QStringLiteral("Build: 2 article page(s) (1 written, 1 left as they were)")),
        qPrintable(second.outputText()));
    QVERIFY(readFile(project).contains("Prefix=4"));
    QVERIFY(readFile(project).contains("Headlines=4"));
}

void BuildCommandTest::noSaveAndSkip()
{
    QVERIFY(QDir().mkpath(site));
    // Puts raw article text under the page's name. Finding the same bytes after the run proves
    // that the page was skipped, as a build would have written HTML.
    QFile::copy(dir.filePath(QStringLiteral("one.txt")), site + QStringLiteral("/one.html"));
    const QByteArray before = readFile(project);
    const ProgramRun r = run({project, QStringLiteral("--no-save"), QStringLiteral("--overwrite=skip")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readFile(site + QStringLiteral("/one.html")), QByteArray("D1\nH1\nB1\n"));
    QVERIFY(!QFile::exists(site + QStringLiteral("/two.html"))); // Skip All holds for later pages too
    // Compared byte for byte, so even a rewritten counter would be noticed.
    QCOMPARE(readFile(project), before);
}

void BuildCommandTest::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Exit code 2 stands for a call that is itself wrong and prints the usage; 1 stands for a
    // proper call whose build cannot go ahead.
    QTest::newRow("no project") << QStringList{} << 2 << QStringLiteral("Usage: quorvel build");
    QTest::newRow("unknown flag") << QStringList{QStringLiteral("p.prj"), QStringLiteral("--fast")} << 2
                                  << QStringLiteral("Usage: quorvel build");
    QTest::newRow("bad overwrite") << QStringList{QStringLiteral("p.prj"), QStringLiteral("--overwrite=maybe")} << 2
                                   << QStringLiteral("Usage: quorvel build");
    QTest::newRow("missing project file")
        << QStringList{QStringLiteral("missing.prj")} << 1 << QStringLiteral("missing.prj: no such project file");
    QTest::newRow("check fails") << QStringList{QStringLiteral("broken.prj")} << 1
                                 << QStringLiteral("Warning: The template file does not exist!");
}

void BuildCommandTest::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    write(QStringLiteral("broken.prj"), "[ProjectSpecific]\r\nTargetDirectory=" + site.toLocal8Bit() + "\r\n");
    for (QString& a : arguments) {
        if (a.endsWith(QStringLiteral(".prj"))) {
            a = dir.filePath(a);
        }
    }
    const ProgramRun r = runCommand(QStringList{QStringLiteral("build")} + arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.errorText().contains(message), qPrintable(r.errorText()));
    QVERIFY(!QFile::exists(site + QStringLiteral("/one.html")));
}

// A build whose upload did not complete saves nothing, so the next build makes the same pages again
// rather than going on past pages the server never got (which once put one article on two directory
// pages); "upload" sends what the build left in the output folder.
void BuildCommandTest::failedUploadLeavesTheProjectAsBefore()
{
    const QString serverRoot = dir.filePath(QStringLiteral("server"));
    QVERIFY(QDir().mkpath(serverRoot));
    FtpTestServer ftp;
    QVERIFY2(ftp.startPyftpdlib(serverRoot), qPrintable(ftp.errorString()));
    TestSite site = TestSite::make(dir.filePath(QStringLiteral("upload-site")), 3);
    site.pointAt(ftp, QStringLiteral("www")); // not there yet
    QVERIFY(site.save());
    const QByteArray before = readFile(site.projectPath);

    const ProgramRun failed =
        runCommand({QStringLiteral("build"), site.projectPath, QStringLiteral("--yes"), QStringLiteral("--upload")});
    QCOMPARE(failed.exitCode, 1);
    QVERIFY2(failed.errorText().contains(QStringLiteral("the project was not saved")) &&
                 failed.errorText().contains(QStringLiteral("quorvel upload")),
             qPrintable(failed.errorText()));
    QCOMPARE(readFile(site.projectPath), before);
    QVERIFY(QFile::exists(site.outputFolder() + QStringLiteral("/dogs-2.html")));

    QVERIFY(QDir().mkpath(serverRoot + QStringLiteral("/www")));
    const ProgramRun uploaded = runCommand({QStringLiteral("upload"), site.projectPath});
    QVERIFY2(uploaded.exitCode == 0, qPrintable(uploaded.errorText()));
    QVERIFY2(uploaded.outputText().contains(QDir::toNativeSeparators(site.outputFolder())),
             qPrintable(uploaded.outputText()));
    QCOMPARE(fileNames(serverRoot + QStringLiteral("/www")), fileNames(site.outputFolder()));
    QCOMPARE(readFile(site.projectPath), before);

    // The next build starts where the failed one did: the same two directory pages, no third.
    const ProgramRun again = runCommand({QStringLiteral("build"), site.projectPath, QStringLiteral("--yes"),
                                         QStringLiteral("--upload"), QStringLiteral("--overwrite=all")});
    QVERIFY2(again.exitCode == 0, qPrintable(again.errorText()));
    QVERIFY2(again.outputText().contains(QStringLiteral("Pages: ") + QDir::toNativeSeparators(site.outputFolder())),
             qPrintable(again.outputText()));
    QVERIFY(!QFile::exists(site.outputFolder() + QStringLiteral("/dogs-3.html")));
    QVERIFY(readFile(site.projectPath).contains("AddToLast=1"));

    const ProgramRun usage = runCommand({QStringLiteral("upload"), site.projectPath, QStringLiteral("--fast")});
    QCOMPARE(usage.exitCode, 2);
    QVERIFY(usage.errorText().contains(QStringLiteral("Usage: quorvel upload PROJECT.prj")));
}

void BuildCommandTest::pagesOutsideTheOutputFolderAreNamed_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("pagesIn"); // below the data folder
    QTest::addColumn<QString>("warning");
    QTest::newRow("parent is a file") << dir.filePath(QStringLiteral("one.txt/site")) << QString()
                                      << QStringLiteral("could not be made");
    QTest::newRow("bare name") << QStringLiteral("bare-site") << QStringLiteral("bare-site")
                               << QStringLiteral("is no path");
}

// A stored project may still name an output folder that is no path or cannot be made: its pages go
// into the data folder as they always did, but the build says so and where, rather than reporting a
// plain success.
void BuildCommandTest::pagesOutsideTheOutputFolderAreNamed()
{
    QFETCH(QString, target);
    QFETCH(QString, pagesIn);
    QFETCH(QString, warning);
    QByteArray text = readFile(project);
    text.replace(QByteArray("TargetDirectory=" + site.toLocal8Bit()),
                 QByteArray("TargetDirectory=" + target.toLocal8Bit()));
    write(QStringLiteral("p.prj"), text);
    const QString folder = QDir(dataFolder()).filePath(pagesIn);
    const ProgramRun r =
        runCommand({QStringLiteral("build"), project, QStringLiteral("--yes"), QStringLiteral("--no-save")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.errorText().contains(warning) && r.errorText().contains(QDir::toNativeSeparators(folder)),
             qPrintable(r.errorText()));
    QVERIFY2(r.outputText().contains(QStringLiteral("Pages: ") + QDir::toNativeSeparators(folder)),
             qPrintable(r.outputText()));
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("one.html"))));
    for (const char* name : {"one.html", "two.html", "notes-1.html"}) {
        QFile::remove(QDir(folder).filePath(QString::fromLatin1(name)));
    }
}

// Needs no display, since the window, if there were one, would belong to the separate program
// being run.
QTEST_GUILESS_MAIN(BuildCommandTest)
#include "BuildCommandTest.moc"
