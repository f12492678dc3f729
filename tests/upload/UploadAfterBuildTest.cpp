/*
 * Runs the generator end to end in ProcessAndUpload mode and checks what reaches a local FTP
 * server or the schedule file. Each test builds a small site on disk, adjusts its settings, and
 * calls runGeneration with a host that records messages and progress and answers without a user.
 * Upload tests then compare the server's folder with the output folder; scheduling tests read the
 * schedule file, whose path is the same for all of them. The server must be started before the
 * site is pointed at it, and settings must be final before the run.
 */
#include "CodePage.h"
#include "DirectoryPhases.h"
#include "GenerationRun.h"
#include "IniDocument.h"
#include "RunHost.h"
#include "ScheduleList.h"
#include "UploadAfterBuild.h"
#include "UploadPhases.h"
#include "UploadTestSite.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// The failure test also requires text beyond this prefix, so a warning without a cause does not
// pass.
const QString WarningPrefix =
    QStringLiteral("The FTP connection could not be established due to the following error: \r\n\r\n");

// Watches a run: keeps every message and progress position; answers questions with a fixed answer
// and "saves" by giving the project a path when saving is allowed.
class RecordingRunHost : public RunHost
{
public:
    // Title and text are appended together, so an index found in titles is valid in texts. Only a
    // Yes/No question gets the configured answer; other button sets get Ok.
    MessageAnswer showMessage(const QString& title, const QString& text, MessageIcon, MessageButtons buttons) override
    {
        titles.append(title);
        texts.append(text);
        return buttons == MessageButtons::YesNo ? answer : MessageAnswer::Ok;
    }
    bool showSummary(const QList<SummaryRow>&) override { return true; }
    OverwriteAnswer askOverwrite(const QString&) override { return OverwriteAnswer::OverwriteAll; }
    bool saveProject() override
    {
        // Without a project or a path the save counts as declined, and the project stays
        // untouched.
        if (!project || savePath.isEmpty()) {
            return false;
        }
        // Nothing is written to disk. Setting these two fields on the project being run is all the
        // save amounts to here.
        project->ProjectPath = savePath;
        project->Untitled = false;
        return true;
    }
    void setProgress(int position, int maximum) override
    {
        // The filter goes by the maximum alone, so an upload of exactly 100 files would be dropped
        // as well. Keep test sites smaller than that.
        if (maximum != 100) { // the article phase counts in percent; the upload in files
            positions.append(position);
            lastMaximum = maximum;
        }
    }

    MessageAnswer answer = MessageAnswer::No;
    // Not owned; it must point at the very project passed to runGeneration, or the run would not
    // see the path set by saveProject.
    Project* project = nullptr;
    QString savePath;
    QStringList titles;
    QStringList texts;
    QList<int> positions;
    // Stays at -1 when no progress outside the percent scale was reported.
    int lastMaximum = -1;
};

// Swaps in an upload phase that uses the caller's client, so a test can ask about its connection
// after the run. The lambda holds the client by reference, so the client must outlive the returned
// phases.
RunPhases phasesWith(FtpClient& client)
{
    RunPhases phases = directoryPhases();
    phases.uploadOrSchedule = [&client](Project& project, RunState& state, RunHost& host) {
        UploadOrSchedule(project, state, host, client);
    };
    return phases;
}

} // namespace

class UploadAfterBuildTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and each data row. A schedule file left by an earlier
    // row would otherwise satisfy or break the checks on its existence.
    void init() { QFile::remove(scheduleFilePath()); }

    void uploadsEveryPageWithTheBarCountingFiles_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("passive");
        QTest::addColumn<QString>("directory");
        // The setting keeps its backslash, while the test looks for the files under web/pages on
        // the server.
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
        // An empty directory gives the server root with a trailing slash, which mkpath accepts as
        // already present.
        const QString remote = serverRoot + u'/' + QString(directory).replace(u'\\', u'/');
        QDir().mkpath(remote);
        FtpTestServer ftp;
        if (server == QLatin1String("vsftpd")) {
            // A vsftpd that cannot start skips the row, whereas pyftpdlib is required and its
            // failure to start fails the test.
            if (!ftp.startVsftpd(serverRoot)) {
                QSKIP(qPrintable(ftp.errorString()));
            }
            // The remote folder must belong to the server's user, as the root does.
            const QFileInfo rootInfo(serverRoot);
            // Only the last folder changes owner, which is enough for the one-level "pages". With
            // an empty directory this is the root itself, which keeps its owner.
            QCOMPARE(::chown(QFile::encodeName(remote).constData(), rootInfo.ownerId(), rootInfo.groupId()), 0);
        } else {
            QVERIFY2(ftp.startPyftpdlib(serverRoot), qPrintable(ftp.errorString()));
        }

        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 3);
        site.pointAt(ftp, directory, passive);
        // The linked page's copy in the output folder goes up too.
        const QString home = root.filePath(QStringLiteral("site/home.html"));
        TestSite::write(home, "<!-- %LISTOFDIRECTORIES% --><!-- %ENDLISTOFDIRECTORIES% -->\r\n");
        site.project.settings.chkLinkToAD = true;
        site.project.settings.LinkToAD = home;
        RecordingRunHost host;
        FtpClient client;
        QCOMPARE(runGeneration(site.project, host, RunStart::ProcessAndUpload, phasesWith(client)),
                 RunOutcome::Completed);

        // Checked before the counts, so that a failed upload prints its cause rather than just a
        // wrong number.
        QVERIFY2(!host.titles.contains(QStringLiteral("Warning")), qPrintable(host.texts.join(u'\n')));
        // Three article pages and two directory pages of two articles each.
        QCOMPARE(host.lastMaximum, 5);
        // The bar starts at 0 before the first file and then moves one step per file, without gaps
        // or repeats.
        QCOMPARE(host.positions, (QList<int>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(fileNames(remote), fileNames(site.outputFolder()));
        // Three article pages, two directory pages and home.html make 6, one more than the bar's
        // maximum of 5: the linked page is sent but not counted.
        QCOMPARE(fileNames(remote).size(), 6);
        QVERIFY(fileNames(remote).contains(QStringLiteral("home.html")));
        for (const QString& name : fileNames(remote)) {
            QFile local(site.outputFolder() + u'/' + name);
            QFile uploaded(remote + u'/' + name);
            QVERIFY(local.open(QIODevice::ReadOnly) && uploaded.open(QIODevice::ReadOnly));
            // Comparing raw bytes also catches line endings changed in transfer.
            QCOMPARE(uploaded.readAll(), local.readAll());
        }
    }

    void withoutDirectoryPagesOnlyArticlePagesGo()
    {
        QTemporaryDir root;
        FtpTestServer ftp;
        // The site folder lies inside the server's root here. That does not disturb the check
        // below, because fileNames ignores sub-folders.
        QVERIFY2(ftp.startPyftpdlib(root.path()), qPrintable(ftp.errorString()));
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 2);
        site.pointAt(ftp);
        // With this set the run makes no directory pages, so two articles give a maximum of 2 and
        // two files.
        site.project.settings.chkNoArticles = true;
        RecordingRunHost host;
        QCOMPARE(runGeneration(site.project, host, RunStart::ProcessAndUpload, fullPhases()), RunOutcome::Completed);
        QCOMPARE(host.lastMaximum, 2);
        QCOMPARE(fileNames(root.path()),
                 (QSet<QString>{QStringLiteral("article0.html"), QStringLiteral("article1.html")}));
    }

    // Whatever fails, one warning with the same words, and nothing after the failure is sent.
    void failureGivesOneWarning_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("filesOnServer");
        QTest::newRow("wrong directory") << QStringList() << "missing"
                                         << "" << 0;
        QTest::newRow("wrong password") << QStringList() << ""
                                        << "wrong" << 0;
        // article0.html is stored, article1.html is refused, and article2.html must not be tried,
        // which leaves 1 file.
        QTest::newRow("STOR refused") << QStringList{"--refuse-stor", "article1*"} << ""
                                      << "" << 1;
        QTest::newRow("server closes mid-upload") << QStringList{"--close-during-stor", "10"} << ""
                                                  << "" << 1;
    }
    void failureGivesOneWarning()
    {
        QFETCH(QStringList, faults);
        QFETCH(QString, directory);
        QFETCH(QString, password);
        QFETCH(int, filesOnServer);
        QTemporaryDir root;
        const QString serverRoot = root.filePath(QStringLiteral("server"));
        QDir().mkpath(serverRoot);
        FtpTestServer ftp;
        QVERIFY2(ftp.startPyftpdlib(serverRoot, faults), qPrintable(ftp.errorString()));
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 3);
        site.pointAt(ftp, directory);
        // Must follow pointAt, which sets the server's real password. An empty column keeps that
        // one.
        if (!password.isEmpty()) {
            site.project.settings.FTPPassword = password;
        }
        RecordingRunHost host;
        FtpClient client;
        // A failed upload does not change the outcome: the run still counts as completed, and the
        // failure shows only in the warning.
        QCOMPARE(runGeneration(site.project, host, RunStart::ProcessAndUpload, phasesWith(client)),
                 RunOutcome::Completed);
        QCOMPARE(host.titles.count(QStringLiteral("Warning")), 1);
        // The count of 1 above guarantees that indexOf finds an entry, so at() gets a valid index.
        const QString warning = host.texts.at(host.titles.indexOf(QStringLiteral("Warning")));
        QVERIFY2(warning.startsWith(WarningPrefix) && warning.size() > WarningPrefix.size(), qPrintable(warning));
        QVERIFY(!warning.contains(ftp.password()));
        // The connection must be closed after a failure too, which is why this test supplies its
        // own client.
        QVERIFY(!client.connected());
        QCOMPARE(fileNames(serverRoot).size(), filesOnServer);
        QCOMPARE(host.texts.last(), QStringLiteral("3 files have been processed.")); // the run completed
    }

    void scheduleModeOnASavedProjectRegistersAtOnce()
    {
        QTemporaryDir root;
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 2);
        site.project.settings.chkEnableSchedule = true;
        site.project.settings.comboUploadFrequency = 2;
        // save() also fills site.projectPath, which is copied into the project below and later
        // names the section in the schedule file.
        QVERIFY(site.save());
        site.project.Untitled = false;
        site.project.ProjectPath = site.projectPath;
        RecordingRunHost host;
        QCOMPARE(runGeneration(site.project, host, RunStart::ProcessAndUpload, fullPhases()), RunOutcome::Completed);
        // No "Question" comes first, since the project already has a path.
        QCOMPARE(host.titles, (QStringList{QStringLiteral("Schedule Completed"), QStringLiteral("Information")}));
        QCOMPARE(host.texts.first(), QStringLiteral("Scheduling of files has been completed."));
        // Scheduling puts no pages in the output folder; the folder may be absent or empty.
        QVERIFY(!QDir(site.outputFolder()).exists() || fileNames(site.outputFolder()).isEmpty());

        QFile file(scheduleFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const IniDocument ini = IniDocument::fromBytes(file.readAll());
        const QByteArray section = CodePage::encode(site.projectPath);
        QCOMPARE(ini.value(section, "NrFiles"), QByteArray("2"));
        // File keys count from 0, so File1 is the second article. ScheduleType0 below repeats the
        // frequency 2 set above.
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
        RecordingRunHost host;
        host.project = &site.project;
        if (saves) {
            // Both are needed: Yes accepts the question, and the path lets saveProject succeed.
            // The other row keeps the default No and is asked twice.
            host.answer = MessageAnswer::Yes;
            host.savePath = root.filePath(QStringLiteral("saved.prj"));
        }
        QCOMPARE(runGeneration(site.project, host, RunStart::ProcessAndUpload, fullPhases()), RunOutcome::Completed);
        if (saves) {
            QCOMPARE(host.titles, (QStringList{QStringLiteral("Question"), QStringLiteral("Schedule Completed"),
                                               QStringLiteral("Information")}));
            QVERIFY(QFile::exists(scheduleFilePath()));
        } else {
            QCOMPARE(host.titles,
                     (QStringList{QStringLiteral("Question"), QStringLiteral("Question"),
                                  QStringLiteral("Schedule Not Completed"), QStringLiteral("Information")}));
            // Index 2 is the text belonging to "Schedule Not Completed", after the two questions.
            QCOMPARE(host.texts[2],
                     QStringLiteral("The project has not been saved. No scheduling will occur for this project."));
            QVERIFY(!QFile::exists(scheduleFilePath()));
        }
    }
};

// Starts a QCoreApplication without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(UploadAfterBuildTest)
#include "UploadAfterBuildTest.moc"
