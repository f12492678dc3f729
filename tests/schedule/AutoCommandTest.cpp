/*
 * Runs the program through runQuorvel with real command lines and judges it by its exit code, its
 * printed text and the files it leaves on a test FTP server and in the data folder. The program
 * reads a project from its file, so a test has to change the settings first and then call
 * site.save() before starting it. The schedule file and the error log lie at fixed paths shared by
 * the program and the tests, which is why init() clears both. The last test goes on inside the
 * test process with RunScheduledUploads, where the clock and the random choice can be replaced.
 */
#include "CodePage.h"
#include "ErrorLog.h"
#include "FtpTestServer.h"
#include "IniDocument.h"
#include "ProgramRun.h"
#include "ScheduleList.h"
#include "ScheduledRun.h"
#include "TextFile.h"
#include "UploadTestSite.h"

#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

class AutoCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // autoArgument needs both files gone: it expects a run with 0 projects and takes an
        // existing error log as the sign of a failure.
        QFile::remove(scheduleFilePath());
        QFile::remove(ErrorLog::defaultPath());
    }

    // The scheduled run starts for any argument holding "/auto" in any case, and only then.
    void autoArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("/auto") << QStringList{"/auto"} << true << 0;
        QTest::newRow("/AUTO") << QStringList{"/AUTO"} << true << 0;
        QTest::newRow("/Auto after another argument") << QStringList{"--wait=1", "/Auto"} << true << 0;
        QTest::newRow("/autoupload") << QStringList{"/autoupload"} << true << 0;
        QTest::newRow("auto without the slash") << QStringList{"auto"} << false << 2;
        // The path contains /auto at the start of /autosite, but it belongs to a build command, so
        // no scheduled run may start; the exit code 1 goes with the project that is not there.
        QTest::newRow("a command's project path holding /auto")
            << QStringList{"build", "/srv/autosite/missing.prj"} << false << 1;
    }
    void autoArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, scheduled);
        QFETCH(int, exitCode);
        const ProgramRun result = runQuorvel(arguments);
        // Without "Schedule.ini" the run ends at once, says so, and writes no "Errors.txt": nothing failed.
        QCOMPARE(result.errorText().contains(QStringLiteral("Scheduled run: 0 project(s)")), scheduled);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY(!QFile::exists(ErrorLog::defaultPath()));
    }

    void secondRunGivesUpWithAClearMessage()
    {
        // The run has to give up before it acts on this entry, so its paths need not exist; the
        // text is compared at the end to show that the entry stayed as written.
        const QByteArray contents = "[/nowhere/p.prj]\r\nNrFiles=1\r\nFile0=/x.txt\r\n\r\n";
        writeFile(scheduleFilePath(), contents);
        // Holding the lock in the test process makes the started program find it taken. QLockFile
        // releases it when the test returns, also after a failed check.
        QLockFile first(scheduleFilePath() + QStringLiteral(".lock"));
        QVERIFY(first.tryLock(0));
        const ProgramRun result = runQuorvel({QStringLiteral("/auto"), QStringLiteral("--wait=1")});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.errorText().contains(QStringLiteral("another copy")), qPrintable(result.errorText()));
        // This is a loose upper bound: it catches a run that goes on waiting in spite of --wait=1,
        // without failing on a slow machine.
        QVERIFY(result.elapsedMs < 20000);
        QVERIFY(!QFile::exists(ErrorLog::defaultPath()));
        QCOMPARE(TextFile::decode(readFile(scheduleFilePath())).text, contents);
    }

    void buildWithUpload_data()
    {
        QTest::addColumn<bool>("schedule");
        QTest::newRow("uploads") << false;
        QTest::newRow("registers when scheduling is on") << true;
    }
    void buildWithUpload()
    {
        QFETCH(bool, schedule);
        QTemporaryDir root;
        const QString serverRoot = root.filePath(QStringLiteral("server"));
        QDir().mkpath(serverRoot);
        FtpTestServer ftp;
        QVERIFY2(ftp.startPyftpdlib(serverRoot), qPrintable(ftp.errorString()));
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 2);
        site.pointAt(ftp);
        site.project.settings.chkEnableSchedule = schedule;
        QVERIFY(site.save());

        const ProgramRun result = runQuorvel({QStringLiteral("build"), site.projectPath, QStringLiteral("--upload"),
                                              QStringLiteral("--yes"), QStringLiteral("--no-save")});
        QVERIFY2(result.exitCode == 0, qPrintable(result.errorText()));
        if (schedule) {
            QVERIFY(fileNames(serverRoot).isEmpty());
            QCOMPARE(IniDocument::fromBytes(readFile(scheduleFilePath()))
                         .value(CodePage::encode(site.projectPath), "NrFiles"),
                     QByteArray("2"));
        } else {
            QCOMPARE(fileNames(serverRoot), fileNames(site.outputFolder()));
            QVERIFY(fileNames(serverRoot).contains(QStringLiteral("article1.html")));
        }

        ftp.stop(); // an upload that fails makes the command fail
        // Registering sends nothing, so only the uploading row can show that a server that has
        // gone gives exit code 1.
        if (!schedule) {
            const ProgramRun failed = runQuorvel({QStringLiteral("build"), site.projectPath, QStringLiteral("--upload"),
                                                  QStringLiteral("--yes"), QStringLiteral("--no-save")});
            QCOMPARE(failed.exitCode, 1);
            QVERIFY2(failed.errorText().contains(QStringLiteral("The FTP connection could not be established")),
                     qPrintable(failed.errorText()));
        }
    }

    // --verbose prints the conversation with the password masked; --changed-only makes a second upload
    // of unchanged pages send nothing.
    void verboseChangedOnlyUpload()
    {
        QTemporaryDir root;
        const QString serverRoot = root.filePath(QStringLiteral("server"));
        QDir().mkpath(serverRoot);
        FtpTestServer ftp;
        QVERIFY2(ftp.startPyftpdlib(serverRoot), qPrintable(ftp.errorString()));
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 3);
        site.pointAt(ftp);
        QVERIFY(site.save());
        // Both runs use the same arguments, so the second one builds the pages again and has only
        // the record of the first upload to tell it that they are unchanged.
        const QStringList arguments{QStringLiteral("build"),     site.projectPath,
                                    QStringLiteral("--upload"),  QStringLiteral("--yes"),
                                    QStringLiteral("--no-save"), QStringLiteral("--changed-only"),
                                    QStringLiteral("--verbose")};
        ProgramRun result = runQuorvel(arguments);
        QVERIFY2(result.exitCode == 0, qPrintable(result.errorText()));
        QVERIFY2(result.errorText().contains(QStringLiteral("> PASS ****")), qPrintable(result.errorText()));
        QVERIFY(!result.errorText().contains(ftp.password()));
        // A page travels under its own name followed by eight hexadecimal digits and a suffix, for
        // example article0.html.0123abcd.quorvel-part.
        QVERIFY(result.errorText().contains(
            QRegularExpression(QStringLiteral("> STOR article0\\.html\\.[0-9a-f]{8}\\.quorvel-part"))));
        QCOMPARE(fileNames(serverRoot), fileNames(site.outputFolder()));

        result = runQuorvel(arguments);
        QVERIFY2(result.exitCode == 0, qPrintable(result.errorText()));
        QVERIFY2(!result.errorText().contains(QStringLiteral("> STOR")), qPrintable(result.errorText()));
        // The five are three article pages and two directory pages. The number also shows that the
        // second run had pages to compare and left them out as unchanged, rather than finding
        // none.
        QVERIFY2(result.errorText().contains(QStringLiteral("Uploaded 0 file(s); 5 unchanged.")),
                 qPrintable(result.errorText()));
    }

    // A server's reply cannot drive the terminal: control characters arrive escaped. A server that
    // refuses SYST still works.
    void testConnectionVerboseAndEscaped_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<int>("exitCode");
        // The server has no such directory, so it answers with a refusal that carries the suffix,
        // and the command ends with 1.
        QTest::newRow("escape sequence in a refusal")
            << QStringList{"--reply-suffix", "\\x1b]0;owned\\x07\\x1b[2J"} << "missing" << 1;
        QTest::newRow("SYST refused") << QStringList{"--syst-code", "502"} << "" << 0;
    }
    void testConnectionVerboseAndEscaped()
    {
        QFETCH(QStringList, faults);
        QFETCH(QString, directory);
        QFETCH(int, exitCode);
        QTemporaryDir root;
        FtpTestServer ftp;
        QVERIFY2(ftp.startPyftpdlib(root.path(), faults), qPrintable(ftp.errorString()));
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 1);
        site.pointAt(ftp, directory);
        QVERIFY(site.save());
        const ProgramRun result =
            runQuorvel({QStringLiteral("test-connection"), site.projectPath, QStringLiteral("--verbose")});
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.errorText() + result.outputText()));
        // Both streams are searched together, since either of them could reach a terminal.
        const QByteArray all = result.standardError + result.standardOutput;
        QVERIFY(!all.contains('\x1b') && !all.contains('\x07'));
        QVERIFY(all.contains("> SYST"));
        if (exitCode == 1) {
            // The raw control characters would also be absent if the reply were simply dropped, so
            // its escaped spelling has to be there.
            QVERIFY2(all.contains("\\x1b]0;owned\\x07"), all.constData());
        }
    }

    // "build --upload" with scheduling on only registers the articles, and saves the project as every
    // build does. Scheduled turns start the directory from the saved continuation, so the registering
    // run must leave it as it was: then every directory page reaches the server, the first one too.
    void registrationSavedByBuildKeepsEveryDirectoryPage()
    {
        QTemporaryDir root;
        const QString serverRoot = root.filePath(QStringLiteral("server"));
        QDir().mkpath(serverRoot);
        FtpTestServer ftp;
        QVERIFY2(ftp.startPyftpdlib(serverRoot), qPrintable(ftp.errorString()));
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 3);
        site.pointAt(ftp);
        // With one article per directory page, two published articles are enough to need both
        // dogs-1.html and dogs-2.html.
        site.project.settings.NrArticles = 1;
        site.project.settings.chkEnableSchedule = true;
        site.project.settings.comboUploadFrequency = 0; // daily
        QVERIFY(site.save());
        const QByteArray saved = readFile(site.projectPath);

        // There is no --no-save here, because the project file that the build writes back is what
        // the following comparison examines.
        const ProgramRun result = runQuorvel(
            {QStringLiteral("build"), site.projectPath, QStringLiteral("--upload"), QStringLiteral("--yes")});
        QVERIFY2(result.exitCode == 0, qPrintable(result.errorText()));
        // Nothing a turn starts from has changed: every section holds what it held (a save may move the
        // Files section to the end).
        const IniDocument before = IniDocument::fromBytes(saved);
        const IniDocument after = IniDocument::fromBytes(readFile(site.projectPath));
        QByteArrayList sections = after.sectionNames();
        // Sorting both lists of names makes a lost or added section count, but not one that has
        // only moved.
        std::sort(sections.begin(), sections.end());
        QByteArrayList expectedSections = before.sectionNames();
        std::sort(expectedSections.begin(), expectedSections.end());
        QCOMPARE(sections, expectedSections);
        for (const QByteArray& section : expectedSections) {
            QCOMPARE(after.entries(section), before.entries(section));
        }
        QVERIFY(fileNames(serverRoot).isEmpty());

        // Two daily turns, each publishing one article onto a directory page of its own.
        const QDateTime now = QDateTime::currentDateTime();
        // Both times come from one reading of the clock, so the second turn is exactly a day after
        // the first and due under the daily frequency.
        for (const QDateTime& when : {now, now.addDays(1)}) {
            ScheduledRunOptions options;
            options.clock = [when] { return when; };
            // Picking index 0 each time makes the choice predictable, so the two turns publish
            // article0.html and article1.html.
            options.randomIndex = [](int) { return 0; };
            ScheduledRunResult turn;
            QString error;
            QVERIFY2(RunScheduledUploads(options, &turn, &error), qPrintable(error));
            QCOMPARE(turn.entries, 0);
        }
        const QSet<QString> served = fileNames(serverRoot);
        // One of the three articles is still waiting after two turns, so the checks ask for the
        // pages that must be there and not for the whole output of the site.
        QVERIFY2(served.contains(QStringLiteral("dogs-1.html")) && served.contains(QStringLiteral("dogs-2.html")),
                 qPrintable(QStringList(served.values()).join(u' ')));
        QVERIFY(served.contains(QStringLiteral("article0.html")) && served.contains(QStringLiteral("article1.html")));
    }
};

QTEST_GUILESS_MAIN(AutoCommandTest)
#include "AutoCommandTest.moc"
