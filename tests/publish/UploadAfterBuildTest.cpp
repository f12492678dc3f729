/*
 * Runs whole generations of a small temporary site and checks what an FTP server received, which
 * progress steps and messages the host recorded, and which outcome came back. A typical test
 * starts the server on a local folder, makes a site, points it at the running server and calls
 * runGeneration; the uploaded pages are then read from the disk and compared with the output
 * folder. The phases come from fullPhases(), or from phasesWith() where the test supplies the
 * FtpClient. Other tests send an existing output folder without a build, or turn scheduling on and
 * examine the schedule file, which init() removes beforehand.
 */
#include "UploadAfterBuild.h"

#include "CodePage.h"
#include "DataFolder.h"
#include "DirectoryPhases.h"
#include "GenerationRun.h"
#include "IniDocument.h"
#include "ScheduleList.h"
#include "TemporaryName.h"
#include "UploadOutputFolder.h"
#include "UploadPhases.h"
#include "UploadTestSite.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// The line breaks count too: failureGivesOneWarning checks the warning with startsWith, so a
// change to this wording in the program must be made here as well.
const QString WarningPrefix =
    QStringLiteral("The FTP connection could not be established due to the following error: \r\n\r\n");

// The upload's bar counts files; the article phase's bar counts to 100.
QList<RecordingHost::Progress> uploadBar(const RecordingHost& host)
{
    QList<RecordingHost::Progress> steps;
    for (const RecordingHost::Progress& step : host.progress) {
        // The maximum is what tells the two bars apart, so an upload of exactly 100 files would
        // vanish from the result; the sites built here send far fewer.
        if (step.maximum != 100) {
            steps.append(step);
        }
    }
    return steps;
}

// Takes directoryPhases() and replaces its upload step by one that uses the given client. The
// lambda holds the client by reference, so the client must outlive the run; in return a test can
// ask it afterwards whether it is still connected.
RunPhases phasesWith(FtpClient& client)
{
    RunPhases phases = directoryPhases();
    phases.uploadOrSchedule = [&client](Project& project, RunState& state, RunHost& host) {
        return uploadOrSchedulePhase(project, state, host, client);
    };
    return phases;
}

} // namespace

class UploadAfterBuildTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so a schedule file found at
    // the end of a test was written by that test. A missing file makes remove() return false,
    // which does not matter here.
    void init() { QFile::remove(scheduleFilePath()); }

    void uploadsEveryPageWithTheBarCountingFiles_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("passive");
        QTest::addColumn<QString>("directory");
        QTest::newRow("pyftpdlib passive, into a folder") << "pyftpdlib" << true << "web\\pages";
        QTest::newRow("pyftpdlib active") << "pyftpdlib" << false << "";
        QTest::newRow("vsftpd passive") << "vsftpd" << true << "pages";
        QTest::newRow("vsftpd active") << "vsftpd" << false << "";
    }
    void uploadsEveryPageWithTheBarCountingFiles()
    {
        QFETCH(QString, server);
        QFETCH(bool, passive);
        QFETCH(QString, directory);
        QTemporaryDir root;
        QTemporaryDir serverDir; // its own folder: vsftpd hands it to its user
        const QString serverRoot = serverDir.path();
        // Only the path on the disk gets forward slashes: web\pages becomes web/pages below the
        // server's root, while pointAt() is handed the directory unchanged. An empty directory
        // gives the root itself with a slash at the end.
        const QString remote = serverRoot + u'/' + QString(directory).replace(u'\\', u'/');
        QDir().mkpath(remote);
        FtpTestServer ftp;
        if (server == QLatin1String("vsftpd")) {
            if (!ftp.startVsftpd(serverRoot)) {
                // A server that did not start is a reason to skip only when it gives a skip
                // reason; otherwise the row fails with the error. QSKIP ends this row alone.
                QVERIFY2(!ftp.skipReason().isEmpty(), qPrintable(ftp.errorString()));
                QSKIP(qPrintable(ftp.skipReason()));
            }
            // The remote folder must belong to the server's user, as the root does.
            const QFileInfo rootInfo(serverRoot);
            // The owner is read after startVsftpd(), which has handed the root over by then.
            // Changing the last folder is enough because the vsftpd rows use one level at most; a
            // nested directory would leave its parents with the old owner.
            QCOMPARE(::chown(QFile::encodeName(remote).constData(), rootInfo.ownerId(), rootInfo.groupId()), 0);
        } else {
            QVERIFY2(ftp.startPyftpdlib(serverRoot), qPrintable(ftp.errorString()));
        }

        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 3);
        site.pointAt(ftp, directory, passive);
        // The linked page's copy in the output folder goes up too.
        const QString home = root.filePath(QStringLiteral("site/home.html"));
        writeFile(home, "<!-- %LISTOFDIRECTORIES% --><!-- %ENDLISTOFDIRECTORIES% -->\r\n");
        site.project.settings.chkLinkToAD = true;
        site.project.settings.LinkToAD = home;
        RecordingHost host;
        FtpClient client;
        QCOMPARE(runGeneration(site.project, host, RunStart::ProcessAndUpload, phasesWith(client)),
                 RunOutcome::Completed);

        // The outcome Completed does not prove a quiet upload:
        // unsavedRecordIsNotAConnectionFailure gets the same outcome together with a warning.
        QVERIFY2(!host.messageTitles().contains(QStringLiteral("Warning")),
                 qPrintable(host.messageTexts().join(u'\n')));
        // Three article pages and two directory pages of two articles each.
        QCOMPARE(uploadBar(host), (QList<RecordingHost::Progress>{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
        QCOMPARE(fileNames(remote), fileNames(site.outputFolder()));
        QCOMPARE(fileNames(remote).size(), 6);
        QVERIFY(fileNames(remote).contains(QStringLiteral("home.html")));
        for (const QString& name : fileNames(remote)) {
            QCOMPARE(readFile(remote + u'/' + name), readFile(site.outputFolder() + u'/' + name));
        }
    }

    void withoutDirectoryPagesOnlyArticlePagesGo()
    {
        QTemporaryDir root;
        FtpTestServer ftp;
        // The served root also contains the site's own folder here, so the final comparison relies
        // on fileNames leaving out subfolders.
        QVERIFY2(ftp.startPyftpdlib(root.path()), qPrintable(ftp.errorString()));
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 2);
        site.pointAt(ftp);
        site.project.settings.chkNoArticles = true;
        RecordingHost host;
        QCOMPARE(runGeneration(site.project, host, RunStart::ProcessAndUpload, fullPhases()), RunOutcome::Completed);
        const QList<RecordingHost::Progress> bar = uploadBar(host);
        // last() needs a non-empty list; QVERIFY returns from the test first if no upload step was
        // recorded.
        QVERIFY(!bar.isEmpty());
        QCOMPARE(bar.last().maximum, 2);
        QCOMPARE(fileNames(root.path()),
                 (QSet<QString>{QStringLiteral("article0.html"), QStringLiteral("article1.html")}));
    }

    // Whatever fails, one warning with the same words naming what failed; a file refused for good does
    // not stop the others, and no file is ever left cut short under its real name.
    void failureGivesOneWarning_data()
    {
        // The faults are extra arguments for the test server, an empty password keeps the correct
        // one, pagesOnServer lists the finished pages in sorted order, and named is text the
        // warning has to contain.
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("pagesOnServer");
        QTest::addColumn<QString>("named");
        QTest::newRow("wrong directory") << QStringList() << "missing"
                                         << "" << QStringList() << "missing";
        QTest::newRow("wrong password") << QStringList() << ""
                                        << "wrong" << QStringList() << "password";
        // The pattern ends in a star because a page is stored under a temporary name that begins
        // with its own, so article1.html alone would not match the name in the STOR command. The
        // other four pages must still arrive.
        QTest::newRow("STOR refused") << QStringList{"--refuse-stor", "article1*"} << ""
                                      << ""
                                      << QStringList{"article0.html", "article2.html", "dogs-1.html", "dogs-2.html"}
                                      << "article1.html";
        QTest::newRow("server closes mid-upload") << QStringList{"--close-during-stor", "10"} << ""
                                                  << "" << QStringList() << "article0.html";
    }
    void failureGivesOneWarning()
    {
        QFETCH(QStringList, faults);
        QFETCH(QString, directory);
        QFETCH(QString, password);
        QFETCH(QStringList, pagesOnServer);
        QFETCH(QString, named);
        QTemporaryDir root;
        const QString serverRoot = root.filePath(QStringLiteral("server"));
        QDir().mkpath(serverRoot);
        FtpTestServer ftp;
        QVERIFY2(ftp.startPyftpdlib(serverRoot, faults), qPrintable(ftp.errorString()));
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 3);
        site.pointAt(ftp, directory);
        // This has to follow pointAt(), which fills in the correct log-in and would otherwise put
        // the right password back.
        if (!password.isEmpty()) {
            site.project.settings.FTPPassword = password;
        }
        RecordingHost host;
        FtpClient client;
        QCOMPARE(runGeneration(site.project, host, RunStart::ProcessAndUpload, phasesWith(client)),
                 RunOutcome::UploadIncomplete);
        const QStringList titles = host.messageTitles();
        // Counting first also guarantees that indexOf() finds the title; titles and texts run in
        // parallel, so the same index gives the warning's text.
        QCOMPARE(titles.count(QStringLiteral("Warning")), 1);
        const QString warning = host.messageTexts().at(titles.indexOf(QStringLiteral("Warning")));
        QVERIFY2(warning.startsWith(WarningPrefix) && warning.contains(named), qPrintable(warning));
        QVERIFY(!warning.contains(ftp.password()));
        QVERIFY(!client.connected());
        QStringList pages;
        for (const QString& name : fileNames(serverRoot)) {
            // An interrupted transfer may leave a file under its temporary name. Such files are
            // passed over; whatever carries a real page name has to equal the built page byte for
            // byte.
            if (!name.endsWith(QLatin1String(".quorvel-part"))) {
                pages.append(name);
                QCOMPARE(readFile(serverRoot + u'/' + name), readFile(site.outputFolder() + u'/' + name));
            }
        }
        pages.sort();
        QCOMPARE(pages, pagesOnServer);
        // The run did not complete: its caller leaves the project as before the build.
        QCOMPARE(host.messages.last().title, QStringLiteral("Warning"));
    }

    // Every page went up but the upload record could not be written: the warning says so, and does not
    // claim the connection failed.
    void unsavedRecordIsNotAConnectionFailure()
    {
        QTemporaryDir root;
        const QString serverRoot = root.filePath(QStringLiteral("server"));
        QDir().mkpath(serverRoot);
        FtpTestServer ftp;
        QVERIFY2(ftp.startPyftpdlib(serverRoot), qPrintable(ftp.errorString()));
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 2);
        site.pointAt(ftp);
        QVERIFY(site.save());
        const QString records = dataFilePath(QStringLiteral("UploadRecords"));
        QDir(records).removeRecursively();
        // A plain file under this name keeps the program from creating the folder for its records.
        // The folder is removed first because earlier uploads may have left one there.
        writeFile(records, "a file where the records' folder should be");
        // A failing check returns from the test at once; without the guard the blocking file would
        // then stay and disturb the uploads of later tests.
        const auto restore = qScopeGuard([&] { QFile::remove(records); });
        RecordingHost host;
        FtpClient client;
        QCOMPARE(runGeneration(site.project, host, RunStart::ProcessAndUpload, phasesWith(client)),
                 RunOutcome::Completed);
        const QStringList titles = host.messageTitles();
        QCOMPARE(titles.count(QStringLiteral("Warning")), 1);
        const QString warning = host.messageTexts().at(titles.indexOf(QStringLiteral("Warning")));
        QVERIFY2(warning.startsWith(QStringLiteral("The files were uploaded, but the record")), qPrintable(warning));
        QVERIFY2(warning.contains(QStringLiteral("UploadRecords")), qPrintable(warning));
        QVERIFY(QFile::exists(serverRoot + QStringLiteral("/article1.html")));
    }

    // A refused log-in is final: the password goes to the server once, not once more per retry.
    void refusedLogInIsNotRetried()
    {
        QTemporaryDir root;
        const QString serverRoot = root.filePath(QStringLiteral("server"));
        QDir().mkpath(serverRoot);
        // The log lies beside the served folder, not in it, so it cannot appear among the uploaded
        // files.
        const QString commandLog = root.filePath(QStringLiteral("commands.txt"));
        FtpTestServer ftp;
        QVERIFY2(ftp.startPyftpdlib(serverRoot, {QStringLiteral("--command-log"), commandLog}),
                 qPrintable(ftp.errorString()));
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 1);
        site.pointAt(ftp);
        site.project.settings.FTPPassword = QStringLiteral("wrong");
        RecordingHost host;
        FtpClient client;
        QCOMPARE(runGeneration(site.project, host, RunStart::ProcessAndUpload, phasesWith(client)),
                 RunOutcome::UploadIncomplete);
        // The log covers the whole run, so a second attempt made on a new connection would be
        // counted too.
        QCOMPARE(readFile(commandLog).count("PASS "), 1);
    }

    // An upload that failed leaves its pages in the output folder; sent again without a build, every
    // file the folder holds goes up, article pages before the directory pages that link to them and the
    // sitemap last, and no temporary file of this program goes with them.
    void uploadWithoutBuildSendsWhatTheOutputFolderHolds()
    {
        QTemporaryDir root;
        const QString serverRoot = root.filePath(QStringLiteral("server"));
        QDir().mkpath(serverRoot);
        const QString commandLog = root.filePath(QStringLiteral("commands.txt"));
        FtpTestServer ftp;
        QVERIFY2(ftp.startPyftpdlib(serverRoot, {QStringLiteral("--command-log"), commandLog}),
                 qPrintable(ftp.errorString()));
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 3);
        site.pointAt(ftp, QStringLiteral("www"));
        RecordingHost host;
        FtpClient client;
        QCOMPARE(runGeneration(site.project, host, RunStart::ProcessAndUpload, phasesWith(client)),
                 RunOutcome::UploadIncomplete); // no folder "www" on the server
        QVERIFY(fileNames(serverRoot).isEmpty());
        writeFile(site.outputFolder() + QStringLiteral("/a-dog.jpg"), "picture");
        writeFile(site.outputFolder() + QStringLiteral("/sitemap.xml"), "<urlset/>");
        // Has the form of a page's temporary save file, with content that breaks off. It must
        // neither be sent under this name nor take the place of article1.html, which the
        // comparison of contents would show.
        writeFile(site.outputFolder() + QStringLiteral("/article1.html.quorvel-save-Ab12Cd"), "<html><h1>Hea");
        // What the build reads, kept beside the pages, is no part of the site: a project file (it holds
        // the log-in) and an article listed from there.
        writeFile(site.outputFolder() + QStringLiteral("/other.prj"), "[FTPSpecific]\r\nHostname=x\r\n");
        writeFile(site.outputFolder() + QStringLiteral("/notes.txt"), "Desc\nHead\nBody\n");
        // Listing the file as an article makes it an input of the build, so it is absent from
        // everyFile below, as is other.prj.
        site.project.FilesListBox.append(site.outputFolder() + QStringLiteral("/notes.txt"));

        QVERIFY(QDir().mkpath(serverRoot + QStringLiteral("/www")));
        RecordingHost again;
        FtpClient second;
        QString folder;
        QVERIFY2(UploadOutputFolder(site.project, again, second, {}, &folder),
                 qPrintable(again.messageTexts().join(u'\n')));
        QCOMPARE(folder, site.outputFolder());
        const QString remote = serverRoot + QStringLiteral("/www");
        const QStringList everyFile{"a-dog.jpg",   "article0.html", "article1.html", "article2.html",
                                    "dogs-1.html", "dogs-2.html",   "sitemap.xml"};
        QCOMPARE(fileNames(remote), QSet<QString>(everyFile.begin(), everyFile.end()));
        for (const QString& name : fileNames(remote)) {
            QCOMPARE(readFile(remote + u'/' + name), readFile(site.outputFolder() + u'/' + name));
        }
        QStringList stored;
        for (const QByteArray& line : readFile(commandLog).split('\n')) {
            if (line.startsWith("STOR ")) {
                // STOR and its blank take five characters; trimmed() drops a carriage return left
                // over from splitting at line feeds.
                const QString name = QString::fromUtf8(line.mid(5)).trimmed();
                // Pages are first stored under a temporary name. The parser gives the page such a
                // name belongs to, so article0.html with its added suffix counts as article0.html;
                // a name it does not recognise is kept as it stands.
                const std::optional<OwnTemporaryName> own = ParseOwnTemporaryName(name);
                stored.append(own ? own->page : name);
            }
        }
        // Several sessions may take the files of one stage in any order, never a later stage first.
        QCOMPARE(QSet<QString>(stored.begin(), stored.end()), QSet<QString>(everyFile.begin(), everyFile.end()));
        const auto stageOf = [](const QString& name) {
            return name.startsWith(QLatin1String("dogs-")) ? 1 : name == QLatin1String("sitemap.xml") ? 2 : 0;
        };
        // Comparing neighbours is enough to prove the whole order: stages 0 0 0 0 1 1 2 pass,
        // whereas a sitemap sent before dogs-2.html puts 2 ahead of 1 and fails.
        for (qsizetype i = 1; i < stored.size(); ++i) {
            QVERIFY2(stageOf(stored[i - 1]) <= stageOf(stored[i]), qPrintable(stored.join(u' ')));
        }

        // With nothing there to send, it says so and names the folder.
        site.project.settings.TargetDirectory = root.filePath(QStringLiteral("site/never-built"));
        RecordingHost none;
        // The remote folder exists by now and the last upload worked, so the refusal comes from
        // the missing output folder alone.
        QVERIFY(!UploadOutputFolder(site.project, none, second));
        QVERIFY2(none.messageTexts().join(u'\n').contains(QStringLiteral("never-built")),
                 qPrintable(none.messageTexts().join(u'\n')));

        // No output folder set (a new project): the data folder it would name is never sent.
        site.project.settings.TargetDirectory.clear();
        RecordingHost unset;
        QVERIFY(!UploadOutputFolder(site.project, unset, second));
        QVERIFY2(unset.messageTexts().join(u'\n').contains(QStringLiteral("The output folder is empty")),
                 qPrintable(unset.messageTexts().join(u'\n')));
        QCOMPARE(fileNames(remote), QSet<QString>(everyFile.begin(), everyFile.end()));
    }

    void scheduleModeOnASavedProjectRegistersAtOnce()
    {
        QTemporaryDir root;
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 2);
        site.project.settings.chkEnableSchedule = true;
        site.project.settings.comboUploadFrequency = 2;
        QVERIFY(site.save());
        // An untitled project would bring up the question whether to save it first, as the next
        // test shows.
        site.project.Untitled = false;
        site.project.ProjectPath = site.projectPath;
        RecordingHost host;
        QCOMPARE(runGeneration(site.project, host, RunStart::ProcessAndUpload, fullPhases()), RunOutcome::Completed);
        QCOMPARE(host.messageTitles(),
                 (QStringList{QStringLiteral("Schedule Completed"), QStringLiteral("Information")}));
        QCOMPARE(host.messages.first().text, QStringLiteral("Scheduling of files has been completed."));
        QCOMPARE(host.messages.last().text, QStringLiteral("2 files have been scheduled."));
        // Registering leaves no pages behind: the output folder is either missing or holds no
        // files.
        QVERIFY(!QDir(site.outputFolder()).exists() || fileNames(site.outputFolder()).isEmpty());

        const IniDocument ini = IniDocument::fromBytes(readFile(scheduleFilePath()));
        const QByteArray section = CodePage::encode(site.projectPath);
        QCOMPARE(ini.value(section, "NrFiles"), QByteArray("2"));
        // Files are numbered from 0, so File1 is the second of the two articles.
        QCOMPARE(ini.value(section, "File1"), CodePage::encode(site.articles[1]));
        QCOMPARE(ini.value(section, "ScheduleType0"), QByteArray("2"));
        QVERIFY(ini.hasKey(section, "LastUploaded2"));
    }

    void scheduleModeOnAnUntitledProject_data()
    {
        QTest::addColumn<bool>("saves");
        QTest::newRow("declined twice") << false;
        QTest::newRow("saved at the first question") << true;
    }
    void scheduleModeOnAnUntitledProject()
    {
        QFETCH(bool, saves);
        QTemporaryDir root;
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 1);
        site.project.settings.chkEnableSchedule = true;
        RecordingHost host;
        if (saves) {
            host.questionAnswer = MessageAnswer::Yes;
            // Takes the part of a successful save: it sets the path and clears Untitled, which is
            // enough for the run to go on and register, and it writes no file. The site is
            // captured by reference, so the very project passed to runGeneration is changed.
            host.save = [&site, path = root.filePath(QStringLiteral("saved.prj"))] {
                site.project.ProjectPath = path;
                site.project.Untitled = false;
                return true;
            };
        }
        // Declining to save is no failure: both rows end as Completed and differ only in their
        // messages and in the schedule file.
        QCOMPARE(runGeneration(site.project, host, RunStart::ProcessAndUpload, fullPhases()), RunOutcome::Completed);
        if (saves) {
            QCOMPARE(host.messageTitles(),
                     (QStringList{QStringLiteral("Question"), QStringLiteral("Schedule Completed"),
                                  QStringLiteral("Information")}));
            QVERIFY(QFile::exists(scheduleFilePath()));
        } else {
            QCOMPARE(host.messageTitles(),
                     (QStringList{QStringLiteral("Question"), QStringLiteral("Question"),
                                  QStringLiteral("Schedule Not Completed"), QStringLiteral("Information")}));
            // The comparison of titles has already proved that there are four messages, so index 2
            // is valid here.
            QCOMPARE(host.messages[2].text,
                     QStringLiteral("The project has not been saved. No scheduling will occur for this project."));
            QVERIFY(!QFile::exists(scheduleFilePath()));
        }
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(UploadAfterBuildTest)
#include "UploadAfterBuildTest.moc"
