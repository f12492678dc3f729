/*
 * Runs whole scheduled turns against real FTP servers and compares three things afterwards: the
 * schedule list, the files in the server's folder and the error log. A test builds a site with
 * makeSite(), registers its articles a little before T0 and calls Run::at(), which fixes the clock
 * and the random pick so that the chosen article is known. The list and the log lie at fixed paths
 * shared by all tests, while sites and served files live in a temporary folder; init() renews all
 * of these. The server has to be started before a site is made, since the saved project stores how
 * to reach it.
 */
#include "ScheduledRun.h"

#include "CodePage.h"
#include "ErrorLog.h"
#include "FullDisk.h"
#include "IniDocument.h"
#include "ScheduleList.h"
#include "ScheduleTime.h"
#include "TextFile.h"
#include "UploadTestSite.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace ScheduleKeys;

namespace {

// Times are given relative to this moment and passed in as the clock, so days or weeks go by
// between two runs without waiting.
const QDateTime T0(QDate(2026, 3, 10), QTime(9, 0));

// Reads the list from disk again on each call; a document fetched before a run does not show what
// that run wrote.
IniDocument schedule()
{
    return IniDocument::fromBytes(readFile(scheduleFilePath()));
}

// Formats a time the way the list stores it, so LastUploaded values can be compared as exact
// bytes.
QByteArray timeValue(const QDateTime& when)
{
    return ScheduleTime::formatTimeValue(ScheduleTime::toOleDate(when));
}

// One scheduled run at a fixed time; the random pick takes the last file of a class.
struct Run
{
    bool started = false;
    QString error;
    ScheduledRunResult result;
    QStringList lines;
    QStringList progress;
    qint64 elapsedMs = 0;

    // Runs one turn to its end and returns all it reported. The short timeouts and pauses let the
    // fault tests finish in seconds; a test about locking passes its own lockTimeoutMs to shorten
    // the wait for the lock.
    static Run at(const QDateTime& now, int lockTimeoutMs = 5000)
    {
        Run run;
        ScheduledRunOptions options;
        options.clock = [now] { return now; };
        // With 3 files waiting, bound is 3 and index 2 is chosen, so repeated picks go from the
        // last article back to the first.
        options.randomIndex = [](int bound) { return bound - 1; };
        options.lockTimeoutMs = lockTimeoutMs;
        options.connectTimeoutMs = 5000;
        options.readTimeoutMs = 2000;
        options.retryPausesMs = {100, 200, 400};
        // This and the progress callback write into the local run by reference. That holds because
        // they are called during RunScheduledUploads, and options is destroyed when this function
        // returns.
        options.report = [&run](const QString& line) { run.lines.append(line); };
        options.progress = [&run](const QString& status, int position, int maximum) {
            run.progress.append(status + u' ' + QString::number(position) + u'/' + QString::number(maximum));
        };
        QElapsedTimer timer;
        timer.start();
        run.started = RunScheduledUploads(options, &run.result, &run.error);
        run.elapsedMs = timer.elapsed();
        return run;
    }
};

// The log can be 8-bit or UTF-16, so decode() brings it to one form before the text is converted
// and searched.
QString errorsText()
{
    TextFile::Decoded decoded = TextFile::decode(readFile(ErrorLog::defaultPath()));
    return CodePage::decode(decoded.text);
}

} // namespace

class ScheduledRunTest : public QObject
{
    Q_OBJECT

private:
    // Starts the server on m_serverRoot; faults are ftp_server.py options.
    bool startServer(const QStringList& faults = {}) { return m_ftp.startPyftpdlib(m_serverRoot, faults); }

    // A saved project of articleCount articles under m_root/name, uploading into the server's folder name.
    TestSite makeSite(const QString& name, int articleCount)
    {
        // The folder on the server is created here because a turn does not create a missing one:
        // the fault test that names the directory "missing" expects a failure. The server settings
        // are filled in before save(), since the run reads the project from disk and not from this
        // object.
        TestSite site = TestSite::make(m_root->filePath(name), articleCount);
        QDir().mkpath(m_serverRoot + u'/' + name);
        site.pointAt(m_ftp, name);
        if (!site.save()) {
            // QVERIFY cannot be used in a function that returns a value, so a project that cannot
            // be saved stops the whole test program.
            qFatal("project not saved");
        }
        return site;
    }

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_serverRoot; // what the server serves
    FtpTestServer m_ftp;

private slots:
    void init()
    {
        // Assigning a new folder deletes the one of the test before, with its sites and served
        // files. The list and the log lie outside it and are removed separately, so old entries
        // cannot count in the next test.
        m_root = std::make_unique<QTemporaryDir>();
        m_serverRoot = m_root->filePath(QStringLiteral("server"));
        QDir().mkpath(m_serverRoot);
        QFile::remove(scheduleFilePath());
        QFile::remove(ErrorLog::defaultPath());
    }

    // Qt Test calls cleanup() after a failed test too, so no server goes on running into the next
    // one.
    void cleanup() { m_ftp.stop(); }

    // A turn checks the server and publishes on one session, kept through the rebuild; it logs in
    // again only when the server dropped the session meanwhile (after the log-in and CWD, as a server
    // drops an idle session, closing it or only saying so), and then lists the folder once and
    // publishes as well.
    void aTurnLogsInAgainOnlyWhenItsSessionWasLost_data()
    {
        QTest::addColumn<QStringList>("drop");
        QTest::addColumn<bool>("dropped");
        // The session is dropped after five commands, which are USER, PASS, TYPE, SYST and CWD, so
        // the loss falls between the check of the server and the upload.
        const QStringList afterCwd{QStringLiteral("--drop-first-session-after"), QStringLiteral("5")};
        QTest::newRow("session kept") << QStringList() << false;
        QTest::newRow("session closed while the site was rebuilt") << afterCwd << true;
        QTest::newRow("421 sent unasked, connection left open")
            << (afterCwd + QStringList{QStringLiteral("--leave-dropped-session-open")}) << true;
    }
    void aTurnLogsInAgainOnlyWhenItsSessionWasLost()
    {
        QFETCH(QStringList, drop);
        QFETCH(bool, dropped);
        const QString commands = m_root->filePath(QStringLiteral("commands.log"));
        const QStringList options = QStringList{QStringLiteral("--command-log"), commands} + drop;
        QVERIFY2(startServer(options), qPrintable(m_ftp.errorString()));
        TestSite site = makeSite(QStringLiteral("a"), 2);
        QString error;
        // Registering a day before T0 puts the last daily pick two days back, so one file is due
        // at T0. Of the two articles the fixed pick takes article1.
        QVERIFY2(RegisterProject(site.projectPath, site.articles, 0, &error, T0.addDays(-1)), qPrintable(error));
        const Run run = Run::at(T0);
        QVERIFY2(run.started, qPrintable(run.error));
        QVERIFY2(run.result.entries == 0, qPrintable(run.lines.join(u'\n')));
        const QString said = run.lines.join(u'\n');
        // A lost session is an expected case: the turn may neither report a retry nor fall back to
        // asking for the size of each page.
        QVERIFY2(!said.contains(QStringLiteral("trying again")) && !said.contains(QStringLiteral("size of each")),
                 qPrintable(said));
        QVERIFY(QFile::exists(m_serverRoot + QStringLiteral("/a/article1.html")));
        const QList<QByteArray> lines = readFile(commands).split('\n');
        const auto count = [&lines](const char* verb) {
            return std::count_if(lines.cbegin(), lines.cend(), [verb](const QByteArray& line) {
                // The verb has to be the whole line or be followed by a blank, so a longer word
                // that starts with the same letters is not counted. The size test comes first and
                // keeps the index within the line.
                return line.startsWith(verb) && (line.size() == qsizetype(qstrlen(verb)) || line[qstrlen(verb)] == ' ');
            });
        };
        // A dropped session costs exactly one more log-in. The listing count below stays at 1 in
        // both cases, as the folder is listed once for the upload.
        QCOMPARE(count("USER"), dropped ? 2 : 1);
        QCOMPARE(count("MLSD"), 1);
    }

    void twoProjectsPublishAShareEachDueFrequency()
    {
        QVERIFY2(startServer(), qPrintable(m_ftp.errorString()));
        TestSite a = makeSite(QStringLiteral("a"), 4);
        TestSite b = makeSite(QStringLiteral("b"), 2);

        // Site a keeps its home page's LATEST block fresh.
        const QString home = m_root->filePath(QStringLiteral("a/index.html"));
        // The marks are in lower case here, while linkedPageInTheLatestListCarriesBoth writes them
        // in capitals; both spellings are refreshed.
        writeFile(home, "<p>top</p>\r\n<!-- %latest% -->old<!-- %endlatest% -->\r\n");
        a.project.settings.chkUseFRESH = true;
        a.project.FilesToUpdate = {home};
        QVERIFY(a.save());

        QString error;
        // Registering sets each last pick one period before this time, so at T0 the daily, weekly
        // and monthly files are all due, with one minute to spare.
        const QDateTime registered = T0.addSecs(-60);
        // Site a gets articles 0 to 2 weekly and article 3 daily, site b gets both articles
        // monthly. The turn takes one file of each frequency: articles 3 and 2 of a, and article 1
        // of b.
        QVERIFY(RegisterProject(a.projectPath, a.articles.mid(0, 3), 2, &error, registered));
        QVERIFY(RegisterProject(a.projectPath, {a.articles[3]}, 0, &error, registered));
        QVERIFY(RegisterProject(b.projectPath, b.articles, 3, &error, registered));

        Run run = Run::at(T0);
        QVERIFY2(run.started, qPrintable(run.error));
        QCOMPARE(run.result.projects, 2);
        // Both project files are called site.prj, so the two lines differ only in their position.
        QCOMPARE(run.progress, (QStringList{QStringLiteral("Uploading files for \"site.prj\"... 1/2"),
                                            QStringLiteral("Uploading files for \"site.prj\"... 2/2")}));
        QVERIFY2(run.result.entries == 0, qPrintable(run.lines.join(u'\n')));
        QVERIFY(!QFile::exists(ErrorLog::defaultPath())); // nothing failed: no empty log either

        const QByteArray sa = CodePage::encode(a.projectPath);
        const QByteArray sb = CodePage::encode(b.projectPath);
        IniDocument ini = schedule();
        // a: the daily file and the last weekly one, in frequency order.
        QCOMPARE(ini.value(sa, NrFiles), QByteArray("2"));
        QCOMPARE(ini.value(sa, "File0"), CodePage::encode(a.articles[0]));
        QCOMPARE(ini.value(sa, "File1"), CodePage::encode(a.articles[1]));
        // The files left over move up to numbers 0 and 1, and the old higher keys have to go,
        // including the ScheduleType of the published daily file.
        QVERIFY(!ini.hasKey(sa, "File2") && !ini.hasKey(sa, "File3") && !ini.hasKey(sa, "ScheduleType3"));
        QCOMPARE(ini.value(sa, TotalUploaded), QByteArray("2"));
        // Published files are appended in order of frequency: first the daily article 3, then the
        // weekly article 2.
        QCOMPARE(ini.value(sa, "AlreadyUploadedTXT0"), CodePage::encode(a.articles[3]));
        QCOMPARE(ini.value(sa, "AlreadyUploadedTXT1"), CodePage::encode(a.articles[2]));
        QCOMPARE(ini.value(sa, "LastUploaded0"), timeValue(T0));
        QCOMPARE(ini.value(sa, "LastUploaded2"), timeValue(T0));
        QCOMPARE(ini.value(sb, NrFiles), QByteArray("1"));
        QCOMPARE(ini.value(sb, "AlreadyUploadedTXT0"), CodePage::encode(b.articles[1]));

        // Everything each build wrote is on the server, the refreshed home page too.
        QSet<QString> expected = fileNames(a.outputFolder());
        // The home page lies beside the output folder and not in it, so it is missing from the
        // build's file names and is added by hand.
        expected.insert(QStringLiteral("index.html"));
        QCOMPARE(fileNames(m_serverRoot + QStringLiteral("/a")), expected);
        QVERIFY(fileNames(a.outputFolder()).contains(QStringLiteral("article3.html")));
        QVERIFY(readFile(m_serverRoot + QStringLiteral("/a/index.html")).contains("Headline 2</a>"));
        QCOMPARE(fileNames(m_serverRoot + QStringLiteral("/b")), fileNames(b.outputFolder()));

        // 23 hours later nothing is due (no daily file waits, weekly is not due): nothing changes.
        const QByteArray before = readFile(scheduleFilePath());
        // 23 hours is enough for the daily frequency, but its one file is already published, and
        // the weekly one has waited less than a day. The list must stay the same to the byte.
        run = Run::at(T0.addSecs(23 * 3600));
        QCOMPARE(run.result.entries, 0);
        QCOMPARE(readFile(scheduleFilePath()), before);

        // A week later a's weekly frequency picks again; the site is rebuilt from all three.
        run = Run::at(T0.addDays(7));
        QCOMPARE(run.result.entries, 0);
        ini = schedule();
        QCOMPARE(ini.value(sa, NrFiles), QByteArray("1"));
        QCOMPARE(ini.value(sa, "AlreadyUploadedTXT2"), CodePage::encode(a.articles[1]));
        QCOMPARE(ini.value(sb, NrFiles), QByteArray("1"));
        // The union allows for files of the first build that the second no longer writes: the turn
        // does not delete them from the server.
        QCOMPARE(fileNames(m_serverRoot + QStringLiteral("/a")), expected + fileNames(a.outputFolder()));
        QVERIFY(readFile(m_serverRoot + QStringLiteral("/a/index.html")).contains("Headline 1</a>"));
    }

    void scheduledTurnOnVsftpd_data()
    {
        QTest::addColumn<bool>("passive");
        QTest::newRow("passive") << true;
        QTest::newRow("active") << false;
    }
    void scheduledTurnOnVsftpd()
    {
        QFETCH(bool, passive);
        QTemporaryDir serverDir; // its own folder: vsftpd hands it to its user
        // Declared after serverDir, so it is destroyed first and the folder still exists while the
        // server object goes away.
        FtpTestServer ftp;
        if (!ftp.startVsftpd(serverDir.path())) {
            // A server that cannot start for a known reason skips the test; one that fails without
            // giving a reason counts as an error.
            QVERIFY2(!ftp.skipReason().isEmpty(), qPrintable(ftp.errorString()));
            QSKIP(qPrintable(ftp.skipReason()));
        }
        TestSite site = TestSite::make(m_root->filePath(QStringLiteral("a")), 3);
        // An empty directory means the log-in folder itself, which is why the comparison below is
        // with the root of serverDir.
        site.pointAt(ftp, QString(), passive);
        QVERIFY(site.save());
        QString error;
        QVERIFY(RegisterProject(site.projectPath, site.articles, 0, &error, T0.addSecs(-60)));
        const Run run = Run::at(T0);
        QVERIFY2(run.result.entries == 0, qPrintable(run.lines.join(u'\n')));
        QCOMPARE(fileNames(serverDir.path()), fileNames(site.outputFolder()));
        QVERIFY(fileNames(serverDir.path()).contains(QStringLiteral("article2.html")));
    }

    // Without directory pages the turn still finds every article page of its build.
    void turnWithoutDirectoryPages()
    {
        QVERIFY2(startServer(), qPrintable(m_ftp.errorString()));
        TestSite site = makeSite(QStringLiteral("a"), 2);
        site.project.settings.chkNoArticles = true;
        QVERIFY(site.save());
        QString error;
        // Two frequencies are used because a turn picks one file of each here, so both articles
        // are published in a single run. Three days back is enough for the weekly one too, as its
        // last pick is then ten days old.
        QVERIFY(RegisterProject(site.projectPath, {site.articles[0]}, 0, &error, T0.addDays(-3)));
        QVERIFY(RegisterProject(site.projectPath, {site.articles[1]}, 2, &error, T0.addDays(-3)));
        const Run run = Run::at(T0);
        QVERIFY2(run.result.entries == 0, qPrintable(run.lines.join(u'\n')));
        // The comparison is exact, so a directory page on the server would fail it as well as a
        // missing article.
        QCOMPARE(fileNames(m_serverRoot + QStringLiteral("/a")),
                 (QSet<QString>{QStringLiteral("article0.html"), QStringLiteral("article1.html")}));
    }

    // A page cut short on the server by an earlier failure is sent again by the next turn, which reads
    // the folder with one listing instead of a size query per page.
    void nextTurnRepairsAPageCutShort()
    {
        QVERIFY2(startServer(), qPrintable(m_ftp.errorString()));
        TestSite site = makeSite(QStringLiteral("a"), 2);
        QString error;
        QVERIFY(RegisterProject(site.projectPath, site.articles, 0, &error, T0.addDays(-3)));
        Run run = Run::at(T0);
        QVERIFY2(run.result.entries == 0, qPrintable(run.lines.join(u'\n')));
        const QString cutPage = m_serverRoot + QStringLiteral("/a/article1.html");
        const QByteArray whole = readFile(cutPage);
        // Makes sure that cutting the file to 10 bytes below really shortens it.
        QVERIFY(whole.size() > 20);
        QFile cut(cutPage);
        // ReadWrite opens the file without emptying it, so its first 10 bytes stay, as after a
        // broken transfer.
        QVERIFY(cut.open(QIODevice::ReadWrite) && cut.resize(10));
        cut.close();

        QStringList conversation;
        // The options are set by hand because Run::at() does not record the FTP conversation,
        // which this test has to search.
        ScheduledRunOptions options;
        // One day later article 0 is due, so the same turn has a new page to send and an old one
        // to repair.
        options.clock = [] { return T0.addDays(1); };
        options.randomIndex = [](int bound) { return bound - 1; };
        options.report = [](const QString&) {};
        options.conversationLog = [&conversation](const QString& line) { conversation.append(line); };
        ScheduledRunResult result;
        QVERIFY(RunScheduledUploads(options, &result, &error));
        QCOMPARE(result.entries, 0);
        QCOMPARE(readFile(cutPage), whole);
        const QString talk = conversation.join(u'\n');
        QVERIFY2(
            talk.contains(QRegularExpression(QStringLiteral("> STOR article1\\.html\\.[0-9a-f]{8}\\.quorvel-part"))),
            qPrintable(talk));
        // article0.html is the new pick; no page is asked for its size.
        QVERIFY2(
            talk.contains(QRegularExpression(QStringLiteral("> STOR article0\\.html\\.[0-9a-f]{8}\\.quorvel-part"))),
            qPrintable(talk));
        QVERIFY2(!conversation.contains(QStringLiteral("> SIZE article0.html")) &&
                     !conversation.contains(QStringLiteral("> SIZE article1.html")),
                 qPrintable(talk));
        // The conversation log shows the password command with stars, and the password itself may
        // not appear anywhere in it.
        QVERIFY2(talk.contains(QStringLiteral("> PASS ****")) && !talk.contains(m_ftp.password()), qPrintable(talk));
    }

    // A turn with nothing due still lists the folder once and repairs a page cut short there, as it was
    // sent; a page changed here since it was sent is left for the next build, and a page removed from the
    // server (perhaps on purpose) for the next upload of the site.
    void turnWithNothingDueRepairs()
    {
        QVERIFY2(startServer(), qPrintable(m_ftp.errorString()));
        TestSite site = makeSite(QStringLiteral("a"), 4);
        QString error;
        QVERIFY(RegisterProject(site.projectPath, site.articles.mid(0, 3), 0, &error, T0.addDays(-3)));
        // The last waiting file goes first, so days 0, 1 and 2 publish articles 2, 1 and 0.
        // Article 3 is never registered and plays no part.
        for (int day = 0; day < 3; ++day) { // one pick a day
            const Run run = Run::at(T0.addDays(day));
            QVERIFY2(run.result.entries == 0, qPrintable(run.lines.join(u'\n')));
        }
        const QString remote = m_serverRoot + QStringLiteral("/a/");
        const QByteArray page0 = readFile(remote + QStringLiteral("article0.html"));
        QVERIFY(page0.size() > 20);
        // Three kinds of damage follow, one to a page: article 0 is cut short, article 1 is
        // removed, and article 2 is cut short while its local copy changes too. Only article 0 may
        // be repaired.
        QFile cut(remote + QStringLiteral("article0.html"));
        QVERIFY(cut.open(QIODevice::ReadWrite) && cut.resize(10));
        cut.close();
        QVERIFY(QFile::remove(remote + QStringLiteral("article1.html")));
        writeFile(remote + QStringLiteral("article2.html"), "cut");
        writeFile(site.outputFolder() + QStringLiteral("/article2.html"), "changed here since");

        // The daily time has passed, but no file is waiting, so any upload in this run can only be
        // a repair.
        const Run run = Run::at(T0.addDays(3).addSecs(3600)); // nothing waits, nothing is due
        QVERIFY2(run.result.entries == 0, qPrintable(run.lines.join(u'\n')));
        QCOMPARE(readFile(remote + QStringLiteral("article0.html")), page0);
        QCOMPARE(readFile(remote + QStringLiteral("article2.html")), QByteArray("cut"));
        QVERIFY(!QFile::exists(remote + QStringLiteral("article1.html")));
    }

    // A check of the generation run that fails is logged for the project, not shown; the picks
    // count as published (they are rebuilt and uploaded by a later turn).
    void failedCheckIsLoggedNotShown()
    {
        QVERIFY2(startServer(), qPrintable(m_ftp.errorString()));
        TestSite site = makeSite(QStringLiteral("a"), 1);
        QString error;
        QVERIFY(RegisterProject(site.projectPath, site.articles, 0, &error, T0.addSecs(-60)));
        // The project itself can still be read and the server answers, so the turn gets as far as
        // the build and fails there.
        QVERIFY(QFile::remove(site.project.settings.HTMLTemplate));
        const Run run = Run::at(T0);
        QCOMPARE(run.result.entries, 1);
        QVERIFY2(errorsText().contains(QStringLiteral("The template file does not exist!")), qPrintable(errorsText()));
        // The pick is recorded although no page reached the server, which the empty folder checked
        // below confirms.
        QCOMPARE(schedule().value(CodePage::encode(site.projectPath), TotalUploaded), QByteArray("1"));
        QVERIFY(fileNames(m_serverRoot + QStringLiteral("/a")).isEmpty());
    }

    void sectionWithoutWaitingFiles_data()
    {
        QTest::addColumn<bool>("serverUp");
        QTest::newRow("connected: the section goes") << true;
        QTest::newRow("no connection: the section stays") << false;
    }
    void sectionWithoutWaitingFiles()
    {
        QFETCH(bool, serverUp);
        QVERIFY2(startServer(), qPrintable(m_ftp.errorString()));
        TestSite site = makeSite(QStringLiteral("a"), 1);
        // The section is written directly, as registering a file would make it wait. It holds one
        // published file and no PublishPending key, so nothing is left to do for it.
        const QByteArray contents =
            "[" + CodePage::encode(site.projectPath) +
            "]\r\nNrFiles=0\r\nTotalUploaded=1\r\nAlreadyUploadedTXT0=" + CodePage::encode(site.articles[0]) +
            "\r\n\r\n";
        writeFile(scheduleFilePath(), contents);
        if (!serverUp) {
            // Stopped only now, so the project was saved with the address of a real server that no
            // longer answers.
            m_ftp.stop();
        }
        const Run run = Run::at(T0);
        QCOMPARE(run.result.entries, serverUp ? 0 : 1);
        // With a connection the finished section is removed, and as it was the only one the list
        // becomes an empty file. Without one the turn logs an entry and the list keeps its bytes.
        QCOMPARE(readFile(scheduleFilePath()), serverUp ? QByteArray() : contents);
        QVERIFY(!QDir(site.outputFolder()).exists()); // nothing was built
    }

    // Each fault ends the turn with an entry and without a hang; a fault before the new state is
    // recorded leaves the section as it was, one after it keeps the rewritten section.
    void faultsEndTheTurn_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("recorded");
        // An empty password in a row leaves the right one in the project. The wrong password and
        // the missing folder show up while the server is checked, before the list is touched.
        QTest::newRow("wrong password") << QStringList() << "a"
                                        << "wrong" << false;
        QTest::newRow("remote directory missing") << QStringList() << "missing"
                                                  << "" << false;
        // From here on the log-in and the change of folder succeed, so the pick is already
        // recorded when the upload fails.
        QTest::newRow("STOR refused") << QStringList{"--refuse-stor", "*.html*"} << "a"
                                      << "" << true;
        QTest::newRow("connection closed mid-upload") << QStringList{"--close-during-stor", "10"} << "a"
                                                      << "" << true;
        // USER PASS TYPE SYST CWD are answered; the size query is not.
        QTest::newRow("server stops answering") << QStringList{"--stall-after", "5"} << "a"
                                                << "" << true;
    }
    void faultsEndTheTurn()
    {
        QFETCH(QStringList, faults);
        QFETCH(QString, directory);
        QFETCH(QString, password);
        QFETCH(bool, recorded);
        QVERIFY2(startServer(faults), qPrintable(m_ftp.errorString()));
        TestSite site = makeSite(QStringLiteral("a"), 1);
        site.project.settings.FTPDirectory = directory;
        if (!password.isEmpty()) {
            site.project.settings.FTPPassword = password;
        }
        QVERIFY(site.save());
        QString error;
        QVERIFY(RegisterProject(site.projectPath, site.articles, 0, &error, T0.addSecs(-60)));
        const QByteArray before = readFile(scheduleFilePath());

        const Run run = Run::at(T0);
        QVERIFY(run.started);
        QCOMPARE(run.result.failedProjects, 1);
        QCOMPARE(run.result.entries, 1);
        // A wide margin: one read may wait 2 seconds and the three retry pauses add up to 0.7
        // seconds, so only a turn that hangs or retries without end reaches it.
        QVERIFY(run.elapsedMs < 30000);
        const QString log = errorsText();
        QVERIFY2(log.contains(QStringLiteral("for project \"") + site.projectPath + u'"'), qPrintable(log));
        // Neither the server's password nor the wrong one tried may appear in the log. An empty
        // password is left out of the second check, as every text contains the empty string.
        QVERIFY(!log.contains(m_ftp.password()));
        QVERIFY(password.isEmpty() || !log.contains(password));
        if (recorded) {
            const QByteArray section = CodePage::encode(site.projectPath);
            QCOMPARE(schedule().value(section, TotalUploaded), QByteArray("1"));
            // The single file was picked, so none waits and NrFiles is gone. PublishPending=1 is
            // what tells the next run that an upload is still owed, even with nothing due.
            QVERIFY(!schedule().hasKey(section, NrFiles));
            QCOMPARE(schedule().value(section, PublishPending), QByteArray("1"));

            // The next run, with nothing due, publishes the recorded pick; the section, done, goes.
            m_ftp.stop();
            QVERIFY2(startServer(), qPrintable(m_ftp.errorString()));
            // The project is pointed at the restarted server and saved again, since the next run
            // reads the connection from the file.
            site.pointAt(m_ftp, QStringLiteral("a"));
            QVERIFY(site.save());
            const Run next = Run::at(T0.addSecs(60));
            QVERIFY2(next.result.entries == 0, qPrintable(next.lines.join(u'\n')));
            QVERIFY(fileNames(m_serverRoot + QStringLiteral("/a")).contains(QStringLiteral("article0.html")));
            QCOMPARE(readFile(scheduleFilePath()), QByteArray());
        } else {
            QCOMPARE(readFile(scheduleFilePath()), before);
        }
    }

    // A damaged list neither crashes nor hangs, and loses nothing a turn does not remove.
    void damagedScheduleList_data()
    {
        QTest::addColumn<QByteArray>("contents"); // "%P" stands for the project's section name, "%F0" for its files
        QTest::addColumn<int>("entries");
        QTest::addColumn<QByteArray>("keyAfter");
        QTest::addColumn<QByteArray>("valueAfter");
        QTest::newRow("empty") << QByteArray() << 0 << QByteArray() << QByteArray();
        // The type and the last pick are missing, yet the turn picks a file: File1, the last one,
        // is published and File0 stays.
        QTest::newRow("count far beyond the files")
            << QByteArray("[%P]\r\nNrFiles=2147483647\r\nFile0=%F0\r\nFile1=%F1\r\n\r\n") << 0 << QByteArray("File0")
            << QByteArray("%F0");
        // An empty expected value means that File0 has no value left after the run.
        QTest::newRow("negative count") << QByteArray("[%P]\r\nNrFiles=-5\r\nFile0=%F0\r\n\r\n") << 0
                                        << QByteArray("File0") << QByteArray();
        // The gap at File1 does not hide File2: it is the last file present and is picked, so
        // File0 remains.
        QTest::newRow("file key missing in the middle")
            << QByteArray("[%P]\r\nNrFiles=3\r\nFile0=%F0\r\nFile2=%F1\r\nScheduleType2=0\r\n\r\n") << 0
            << QByteArray("File0") << QByteArray("%F0");
        // A last pick that cannot be read ends the project's turn with one entry. The text stays
        // in the list and is not replaced by a new time.
        QTest::newRow("time value that is text")
            << QByteArray("[%P]\r\nNrFiles=1\r\nFile0=%F0\r\nLastUploaded0=yesterday\r\n\r\n") << 1
            << QByteArray("LastUploaded0") << QByteArray("yesterday");
        QTest::newRow("project file gone")
            << QByteArray("[%P.gone]\r\nNrFiles=1\r\nFile0=%F0\r\n\r\n") << 1 << QByteArray() << QByteArray();
    }
    void damagedScheduleList()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, entries);
        QFETCH(QByteArray, keyAfter);
        QFETCH(QByteArray, valueAfter);
        QVERIFY2(startServer(), qPrintable(m_ftp.errorString()));
        TestSite site = makeSite(QStringLiteral("a"), 2);
        // Takes the text by value because replace() changes it in place. The real paths are known
        // only once the site exists, so the rows carry marks instead.
        const auto expand = [&](QByteArray text) {
            return text.replace("%P", CodePage::encode(site.projectPath))
                .replace("%F0", CodePage::encode(site.articles[0]))
                .replace("%F1", CodePage::encode(site.articles[1]));
        };
        writeFile(scheduleFilePath(), expand(contents));
        const QByteArray before = readFile(scheduleFilePath());
        const Run run = Run::at(T0);
        QVERIFY2(run.started, qPrintable(run.error));
        QCOMPARE(run.result.entries, entries);
        QVERIFY(run.elapsedMs < 60000);
        // A turn that ends with an entry in these rows must leave the list as it was, byte for
        // byte.
        if (entries > 0) {
            QCOMPARE(readFile(scheduleFilePath()), before);
        }
        if (!keyAfter.isEmpty()) {
            QCOMPARE(schedule().value(CodePage::encode(site.projectPath), keyAfter), expand(valueAfter));
        }
    }

    void garbageAndHugeListsFinish_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QByteArray binary(64 * 1024, '\0');
        // The fixed seed gives the same bytes in every run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (char& c : binary) {
            c = char(random.bounded(256));
        }
        QTest::newRow("binary") << binary;
        QByteArray many;
        for (int i = 0; i < 100000; ++i) {
            many += "[/nowhere/project" + QByteArray::number(i) + ".prj]\r\nNrFiles=1\r\nFile0=/x.txt\r\n\r\n";
        }
        QTest::newRow("100,000 sections") << many;
    }
    void garbageAndHugeListsFinish()
    {
        QFETCH(QByteArray, contents);
        writeFile(scheduleFilePath(), contents);
        const Run run = Run::at(T0);
        QVERIFY(run.started);
        QCOMPARE(run.result.entries, run.result.projects); // each project fails once: its file is missing
        // Neither binary data nor 100,000 failing sections may cause the list to be rewritten.
        QCOMPARE(readFile(scheduleFilePath()), contents);
    }

    void errorsFileKeepsItsEncoding_data()
    {
        QTest::addColumn<QByteArray>("existing");
        QTest::newRow("new file: 8-bit") << QByteArray();
        // The length is given because the text contains zero bytes: 2 bytes for the mark and 5
        // characters of 2 bytes each make 12.
        QTest::newRow("UTF-16 with a mark stays UTF-16") << QByteArray("\xFF\xFEo\0l\0d\0\r\0\n\0", 12);
        QTest::newRow("8-bit old entries stay") << QByteArray("old\r\n");
    }
    void errorsFileKeepsItsEncoding()
    {
        QFETCH(QByteArray, existing);
        if (!existing.isEmpty()) {
            writeFile(ErrorLog::defaultPath(), existing);
        }
        const QString project = m_root->filePath(QStringLiteral("gone.prj"));
        writeFile(scheduleFilePath(), "[" + CodePage::encode(project) + "]\r\nNrFiles=1\r\nFile0=/x.txt\r\n\r\n");
        // The run's clock is set to this same moment, so the date and time in the entry can be
        // predicted and the whole log compared.
        const QDateTime started = QDateTime::currentDateTime();
        QVERIFY(Run::at(started).started);

        const QByteArray bytes = readFile(ErrorLog::defaultPath());
        const bool utf16 = existing.startsWith("\xFF\xFE");
        QCOMPARE(bytes.startsWith("\xFF\xFE"), utf16);
        const QLocale locale = QLocale::system();
        // The dates follow the system's locale, so the expected text is built with the same
        // formats instead of being written out.
        const QString entry = QStringLiteral("\r\n*** [") + locale.toString(started.date(), QLocale::ShortFormat) +
                              u' ' + locale.toString(started.time(), QLocale::LongFormat) +
                              QStringLiteral("] ***\r\nAn error has occured when uploading files for project \"") +
                              project + QStringLiteral("\". The error message returned is:\r\n\r\nThe project file ") +
                              project + QStringLiteral(" does not exist.\r\n\r\n");
        const QString old = existing.isEmpty() ? QString() : QStringLiteral("old\r\n");
        if (utf16) {
            // Skips the 2 bytes of the mark and counts 16-bit units, not bytes, hence the division
            // by 2.
            QCOMPARE(
                QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2),
                old + entry);
        } else {
            QCOMPARE(QString::fromUtf8(bytes), old + entry);
        }
    }

    void errorsFileThatCannotBeReadOrWrittenIsReportedAndTheListStillWritten()
    {
        QVERIFY2(startServer(), qPrintable(m_ftp.errorString()));
        TestSite site = makeSite(QStringLiteral("a"), 1);
        QString error;
        QVERIFY(RegisterProject(site.projectPath, site.articles, 0, &error, T0.addSecs(-60)));
        // A folder at that path can be neither read nor written as a file, whatever rights the
        // user has.
        QVERIFY(QDir().mkpath(ErrorLog::defaultPath())); // a folder where the log should be
        const Run run = Run::at(T0);
        QVERIFY(run.started);
        // The trouble with the log is reported among the run's own lines, as it cannot be logged,
        // and the pick is still recorded.
        QVERIFY2(run.lines.filter(QStringLiteral("Errors.txt")).size() >= 1, qPrintable(run.lines.join(u'\n')));
        QCOMPARE(schedule().value(CodePage::encode(site.projectPath), TotalUploaded), QByteArray("1"));
        // init() removes the log with QFile::remove, which does not delete a folder, so it has to
        // go here.
        QDir(ErrorLog::defaultPath()).removeRecursively();
    }

    // When the page named in "Link to the directory" is also one whose LATEST block is refreshed, the
    // page on the server carries the fresh list of directory pages and the fresh LATEST block, turn
    // after turn.
    void linkedPageInTheLatestListCarriesBoth()
    {
        QVERIFY2(startServer(), qPrintable(m_ftp.errorString()));
        TestSite site = makeSite(QStringLiteral("a"), 2);
        const QString home = m_root->filePath(QStringLiteral("a/index.html"));
        // Both pairs of marks stand in one page, so the two updates have to build on each other;
        // whichever started again from the old file would undo the other.
        writeFile(home, "<!-- %LATEST% -->old<!-- %ENDLATEST% -->\r\n"
                        "<!-- %LISTOFDIRECTORIES% --><!-- %ENDLISTOFDIRECTORIES% -->\r\n");
        ProjectSettings& s = site.project.settings;
        s.chkUseFRESH = true;
        site.project.FilesToUpdate = {home};
        s.chkLinkToAD = true;
        s.LinkToAD = home;
        QVERIFY(site.save());
        QString error;
        QVERIFY(RegisterProject(site.projectPath, site.articles, 0, &error, T0.addSecs(-60)));

        const QString served = m_serverRoot + QStringLiteral("/a/index.html");
        // Returns the text between two marks, so that a match elsewhere in the page does not
        // count.
        const auto block = [](const QByteArray& page, QByteArrayView start, QByteArrayView end) {
            const qsizetype from = page.indexOf(start) + start.size();
            return page.mid(from, page.indexOf(end) - from);
        };
        // The random pick takes the last waiting file: article 1, then article 0.
        const QList<QPair<QDateTime, QByteArray>> turns = {{T0, "Headline 1"}, {T0.addDays(1), "Headline 0"}};
        for (const auto& [when, newest] : turns) {
            const Run run = Run::at(when);
            QVERIFY2(run.result.entries == 0, qPrintable(run.lines.join(u'\n')));
            const QByteArray page = readFile(served);
            QVERIFY2(block(page, "<!-- %LATEST% -->", "<!-- %ENDLATEST% -->").contains(QByteArray(newest + "</a>")),
                     page.constData());
            const QByteArray list = block(page, "<!-- %LISTOFDIRECTORIES% -->", "<!-- %ENDLISTOFDIRECTORIES% -->");
            QVERIFY2(list.contains("href=\"dogs-1.html\""), page.constData());
            // The served page has to equal the copy in the output folder, which shows that the
            // version with both updates was the one sent.
            QCOMPARE(page, readFile(site.outputFolder() + QStringLiteral("/index.html")));
        }
    }

    // Two project files whose names differ only in letter case are two projects where the file system
    // says so: each is served, into its own site.
    void projectsDifferingOnlyInCaseAreServedApart()
    {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
        // QSKIP returns from the test here; the code below it is still compiled on these systems.
        QSKIP("one file on this system");
#endif
        QVERIFY2(startServer(), qPrintable(m_ftp.errorString()));
        TestSite a = makeSite(QStringLiteral("a"), 1);
        TestSite b = makeSite(QStringLiteral("b"), 1);
        QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("p"))));
        // Both project files go into one folder under names that differ in one letter, while each
        // project keeps the output and server folder that makeSite() gave it.
        a.projectPath = m_root->filePath(QStringLiteral("p/Site.prj"));
        b.projectPath = m_root->filePath(QStringLiteral("p/site.prj"));
        RecordingHost host;
        QVERIFY(SaveProject(a.project, a.projectPath, host) && SaveProject(b.project, b.projectPath, host));
        QString error;
        QVERIFY(RegisterProject(a.projectPath, a.articles, 0, &error, T0.addSecs(-60)));
        QVERIFY(RegisterProject(b.projectPath, b.articles, 0, &error, T0.addSecs(-60)));

        const Run run = Run::at(T0);
        QCOMPARE(run.result.projects, 2);
        QVERIFY2(run.result.entries == 0, qPrintable(run.lines.join(u'\n')));
        QCOMPARE(fileNames(m_serverRoot + QStringLiteral("/a")), fileNames(a.outputFolder()));
        QCOMPARE(fileNames(m_serverRoot + QStringLiteral("/b")), fileNames(b.outputFolder()));
        QVERIFY(fileNames(m_serverRoot + QStringLiteral("/b")).contains(QStringLiteral("article0.html")));
    }

    // A pick that cannot be recorded is not published: the turn ends before any upload, with the
    // system's cause, and the list stays as it was, so a later turn picks and publishes it.
    void scheduleThatCannotBeWrittenEndsTheTurn()
    {
        FullDisk disk;
        if (!disk.ready()) {
            QSKIP(qPrintable(disk.whyNot()));
        }
        QVERIFY2(startServer(), qPrintable(m_ftp.errorString()));
        TestSite site = makeSite(QStringLiteral("a"), 1);
        const QByteArray home = qgetenv("QUORVEL_HOME");
        // Moves the list to the small disk for this test. Registering comes next, while there is
        // still room to write it.
        qputenv("QUORVEL_HOME", QFile::encodeName(disk.path()));
        // A guard is needed here because a failing check returns early. It is destroyed before
        // disk, so the variable no longer names that folder when the disk goes away.
        const auto restoreHome = qScopeGuard([&] { qputenv("QUORVEL_HOME", home); });
        QString error;
        QVERIFY(RegisterProject(site.projectPath, site.articles, 0, &error, T0.addSecs(-60)));
        const QByteArray before = readFile(scheduleFilePath());
        QVERIFY(disk.fill(4)); // room for the lock file only

        Run run = Run::at(T0);
        QVERIFY2(run.started, qPrintable(run.error));
        QCOMPARE(run.result.failedProjects, 1);
        QVERIFY2(run.lines.join(u'\n').contains(QStringLiteral("No space left on device")),
                 qPrintable(run.lines.join(u'\n')));
        QVERIFY(fileNames(m_serverRoot + QStringLiteral("/a")).isEmpty());
        QCOMPARE(readFile(scheduleFilePath()), before);

        disk.makeRoom();
        // A minute later the same file is still due, because the failed turn stored no new last
        // pick.
        run = Run::at(T0.addSecs(60));
        QVERIFY2(run.result.entries == 0, qPrintable(run.lines.join(u'\n')));
        QVERIFY(fileNames(m_serverRoot + QStringLiteral("/a")).contains(QStringLiteral("article0.html")));
        QCOMPARE(schedule().value(CodePage::encode(site.projectPath), TotalUploaded), QByteArray("1"));
    }

    void secondRunWaitsForTheFirstThenGivesUp()
    {
        const QByteArray contents = "[/nowhere/p.prj]\r\nNrFiles=1\r\nFile0=/x.txt\r\n\r\n";
        writeFile(scheduleFilePath(), contents);
        QLockFile first(scheduleFilePath() + QStringLiteral(".lock"));
        QVERIFY(first.tryLock(0));
        const Run second = Run::at(T0, 500);
        QVERIFY(!second.started);
        QVERIFY2(second.error.contains(QStringLiteral("another copy")), qPrintable(second.error));
        // The run has to use up its 500 ms before it gives up; 400 leaves room for coarse timers.
        QVERIFY(second.elapsedMs >= 400);
        // Meeting a lock that is in normal use is no error of a project, so nothing is logged.
        QVERIFY(!QFile::exists(ErrorLog::defaultPath()));
        first.unlock();
        QVERIFY(Run::at(T0, 500).started);
        // The project file does not exist, so the turn that now starts fails for it and leaves the
        // section in place.
        QCOMPARE(readFile(scheduleFilePath()), contents);
    }

    // A run that holds the lock and has shown no progress for long (its lock file not marked) may hang:
    // the next run names it in Errors.txt, where the user looks, instead of only giving up.
    void lockHeldWithoutProgressIsNamedInTheErrorsFile()
    {
#ifdef Q_OS_WIN
        QSKIP("a held lock file keeps no mark of progress here");
#endif
        writeFile(scheduleFilePath(), "[/nowhere/p.prj]\r\nNrFiles=1\r\nFile0=/x.txt\r\n\r\n");
        const QString lockPath = scheduleFilePath() + QStringLiteral(".lock");
        QLockFile first(lockPath);
        QVERIFY(first.tryLock(0));
        const Run working = Run::at(T0, 100);
        QVERIFY(!working.started);
        QVERIFY(!QFile::exists(ErrorLog::defaultPath())); // a run that has just marked its progress

        QFile file(lockPath);
        // Append keeps the owner's data in the lock file, and the file has to be open for its time
        // to be set. 3600 seconds back gives the 60 minutes expected in the message.
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        file.close();
        const Run stuck = Run::at(T0, 100);
        QVERIFY(!stuck.started);
        QVERIFY2(stuck.error.contains(QStringLiteral("no progress for 60 minutes")), qPrintable(stuck.error));
        const QString logged = errorsText();
        // The lock is held by this test's own process, so its process number is the one the log
        // has to name.
        QVERIFY2(logged.contains(QStringLiteral("process %1 ").arg(QCoreApplication::applicationPid())) &&
                     logged.contains(QDir::toNativeSeparators(lockPath)),
                 qPrintable(logged));
        first.unlock();
    }
};

// Supplies main() without a GUI; the moc output has to follow in this .cpp, where the Q_OBJECT
// class is defined.
QTEST_GUILESS_MAIN(ScheduledRunTest)
#include "ScheduledRunTest.moc"
