/*
 * Starts the program as a child process with different arguments and judges each run from outside:
 * by its exit code, its standard error, the time it took and the files it leaves behind.
 * runProgram() carries out every run and hands back a Result. The tests share the schedule file
 * and the error log at their fixed paths, so init() clears both before each test function and data
 * row. The upload test also runs an FTP server of its own and compares folders on both sides.
 */
#include "CodePage.h"
#include "ErrorLog.h"
#include "IniDocument.h"
#include "ScheduleList.h"
#include "UploadTestSite.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Result
{
    int exitCode = -1;
    QString standardError;
    qint64 elapsedMs = 0;
};

// QUORVEL_EXE must name the program to run. A process that crashes or has to be killed is reported
// as -1, which no test expects.
Result runProgram(const QStringList& arguments)
{
    QProcess process;
    process.setProgram(qEnvironmentVariable("QUORVEL_EXE"));
    process.setArguments(arguments);
    QElapsedTimer timer;
    timer.start();
    process.start();
    // With its standard input at end of file, the child cannot sit waiting for an answer.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Collects the killed process, so that exitStatus() below no longer says NormalExit.
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError()), timer.elapsed()};
}

} // namespace

class AutoCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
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
        QTest::newRow("/Auto after another argument") << QStringList{"--quiet", "/Auto"} << true << 0;
        QTest::newRow("/autoupload") << QStringList{"/autoupload"} << true << 0;
        QTest::newRow("auto without the slash") << QStringList{"auto"} << false << 2;
        // "/srv/autosite" does hold "/auto", but here it belongs to the build command, so no error
        // log may appear.
        QTest::newRow("a command's project path holding /auto")
            << QStringList{"build", "/srv/autosite/missing.prj"} << false << 1;
    }
    void autoArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, scheduled);
        QFETCH(int, exitCode);
        const Result result = runProgram(arguments);
        // Without "Schedule.ini" the run ends at once and leaves an empty "Errors.txt".
        QCOMPARE(QFile::exists(ErrorLog::defaultPath()), scheduled);
        QCOMPARE(result.exitCode, exitCode);
        if (scheduled) {
            QCOMPARE(QFileInfo(ErrorLog::defaultPath()).size(), 0);
        }
    }

    void secondRunGivesUpWithAClearMessage()
    {
        const QByteArray contents = "[/nowhere/p.prj]\r\nNrFiles=1\r\nFile0=/x.txt\r\n\r\n";
        TestSite::write(scheduleFilePath(), contents);
        // Held until the test function returns, so the child finds the lock taken for its whole
        // run.
        QLockFile first(scheduleFilePath() + QStringLiteral(".lock"));
        QVERIFY(first.tryLock(0));
        const Result result = runProgram({QStringLiteral("/auto"), QStringLiteral("--wait=1")});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.standardError.contains(QStringLiteral("another copy")), qPrintable(result.standardError));
        // Far below the 60000 ms after which runProgram() kills the child: the run has to give up
        // by itself.
        QVERIFY(result.elapsedMs < 20000);
        QVERIFY(!QFile::exists(ErrorLog::defaultPath()));
        // The schedule must come through unchanged. A file that cannot be opened reads as empty
        // and so fails the comparison too.
        QCOMPARE(TextFile::decode([] {
                     QFile f(scheduleFilePath());
                     return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                 }())
                     .text,
                 contents);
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
        // The child gets only the project's path, so the server and schedule settings must be on
        // disk before it starts.
        QVERIFY(site.save());

        const Result result = runProgram({QStringLiteral("build"), site.projectPath, QStringLiteral("--upload"),
                                          QStringLiteral("--yes"), QStringLiteral("--no-save")});
        QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
        if (schedule) {
            // With scheduling on, nothing reaches the server; the project gets a section in the
            // schedule instead, named by its encoded path.
            QVERIFY(fileNames(serverRoot).isEmpty());
            QFile file(scheduleFilePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(IniDocument::fromBytes(file.readAll()).value(CodePage::encode(site.projectPath), "NrFiles"),
                     QByteArray("2"));
        } else {
            QCOMPARE(fileNames(serverRoot), fileNames(site.outputFolder()));
            // Two empty folders would also compare equal above; a known page rules that out.
            QVERIFY(fileNames(serverRoot).contains(QStringLiteral("article1.html")));
        }

        ftp.stop(); // an upload that fails makes the command fail
        // The saved project still points at the stopped server's port, so the same command now has
        // nothing to connect to.
        if (!schedule) {
            const Result failed = runProgram({QStringLiteral("build"), site.projectPath, QStringLiteral("--upload"),
                                              QStringLiteral("--yes"), QStringLiteral("--no-save")});
            QCOMPARE(failed.exitCode, 1);
            QVERIFY2(failed.standardError.contains(QStringLiteral("The FTP connection could not be established")),
                     qPrintable(failed.standardError));
        }
    }
};

QTEST_GUILESS_MAIN(AutoCommandTest)
#include "AutoCommandTest.moc"
