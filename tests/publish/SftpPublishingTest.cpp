// Publishing by SFTP against OpenSSH's sshd and asyncssh on loopback: the safe put with and without the
// atomic rename, connections dropped in the middle of a page, several sessions at once, --changed-only,
// the built program's
// test-connection (trusting a host key on purpose) and build --upload, the window's connection test,
// a killed upload, and scheduled turns (a drip of three, then a host key that changed).

#include "CodePage.h"
#include "DirectoryPhases.h"
#include "ErrorLog.h"
#include "FtpSettings.h"
#include "GenerationRun.h"
#include "IniDocument.h"
#include "ProgramRun.h"
#include "Publisher.h"
#include "ScheduleList.h"
#include "ScheduledRun.h"
#include "SftpRemoteFolder.h"
#include "SftpSettings.h"
#include "SshTestServer.h"
#include "TemporaryName.h"
#include "TextFile.h"
#include "UploadAfterBuild.h"
#include "UploadTestSite.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>

namespace {

// A fixed clock origin for the scheduled test: the project is registered at T0 minus one day and
// the turns run at T0, T0+1, T0+2 and T0+3, so nothing depends on today's date.
const QDateTime T0(QDate(2026, 3, 10), QTime(9, 0));

// The text of the error log at its default path. init() deletes that file before each test, so
// what is read here comes from the running test alone.
QString errorsText()
{
    return CodePage::decode(TextFile::decode(readFile(ErrorLog::defaultPath())).text);
}

// The temporary file an upload left in folder for page (TemporaryName.h); empty when none.
QString leftoverOf(const QString& folder, const QString& page)
{
    // QDir::Files without QDir::Hidden skips names that begin with a dot, so a temporary name of
    // that form would not be found here.
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        const std::optional<OwnTemporaryName> own = ParseOwnTemporaryName(name);
        // Names that do not parse as the program's own are passed over, and so are those marked
        // aside, even when they belong to the same page.
        if (own && own->page == page && !own->aside) {
            return name;
        }
    }
    return {};
}

// Counts the log-ins by key in the whole sshd log so far. The log grows over all tests that share
// the server, so a caller has to take the difference of two counts. Log-ins by password are not
// counted.
int sshdLogins(const SshTestServer& sshd)
{
    return int(sshd.sshdLog().count("Accepted publickey"));
}

// Reads the value straight from the project file on disk, so a test sees what a separate program
// run stored there and not its own Project in memory.
QByteArray storedValue(const QString& projectPath, const char* key)
{
    return IniDocument::fromBytes(readFile(projectPath)).value("FTPSpecific", key);
}

// The site's FTP fields pointed at an SSH server, by SFTP.
void pointAt(TestSite& site, const SshTestServer& server, const QString& directory, const QString& keyFile = {})
{
    ProjectSettings& s = site.project.settings;
    s.Protocol = ProtocolSftp;
    // The port travels inside the host field, because the test servers listen on a port of their
    // own choosing and not on SSH's usual one.
    s.FTPHostname = QStringLiteral("sftp://127.0.0.1:") + QString::number(server.port());
    s.FTPUsername = server.user();
    // With a key file the password stays empty, so the log-in can succeed only through the key.
    // TrustedHostKey is left as it is: a test that needs one sets it itself, otherwise known_hosts
    // decides.
    s.FTPPassword = keyFile.isEmpty() ? server.password() : QString();
    s.PrivateKeyFile = keyFile;
    s.FTPDirectory = directory;
}

// The same for a bare SftpClient, without a project. The server's fingerprint is set as trusted
// from the start, so tests that use this do not need an entry in known_hosts.
void pointAt(SftpClient& client, const SshTestServer& server, int readTimeoutMs = 5000)
{
    SftpClientSettings& s = client.settings();
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.username = server.user();
    s.password = server.password();
    s.trustedHostKey = server.hostKeyFingerprint();
    s.connectTimeoutMs = 5000;
    s.readTimeoutMs = readTimeoutMs;
}

} // namespace

// Runs uploads against real SSH servers and then compares the files on disk, byte for byte, with
// the local pages. One sshd and one temporary home directory serve the whole class; init() puts
// known_hosts back and removes the schedule and the error log before each test or data row, so
// tests may change them freely. Servers that must misbehave (drop, stall, show another key) are
// asyncssh instances that each test starts for itself. Some tests drive Publisher directly, others
// go through UploadBuild, the built program or the scheduled run.
class SftpPublishingTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home; // the user's home: ~/.ssh/known_hosts of every connection here
    SshTestServer m_sshd;

    QString knownHosts() const { return m_home.filePath(QStringLiteral(".ssh/known_hosts")); }
    void knowSshd() { writeFile(knownHosts(), m_sshd.knownHostsLine(true)); }

    // Local pages page1.html ... pageN.html (and a UTF-8 name) holding fill.
    static QList<PublishFile> pages(const QString& folder, char fill, SendWhen when = SendWhen::Always)
    {
        // The list has three files in a fixed order, and dropDuringAPage() counts on it: its write
        // number n belongs to element n - 1.
        QList<PublishFile> files;
        for (const QString& name :
             {QStringLiteral("page1.html"), QStringLiteral("Grüße.html"), QStringLiteral("page3.html")}) {
            // One repeated byte makes the state of a page plain: comparing with 5000 times the
            // same letter fails for a cut page, an old page and a mixture of the two.
            writeFile(folder + u'/' + name, QByteArray(5000, fill));
            files.append({folder + u'/' + name, name, when});
        }
        return files;
    }

private slots:
    void initTestCase()
    {
        // Without this an SSH agent of the person who runs the tests could offer its own keys, and
        // log-ins could succeed or fail for reasons outside the test.
        qunsetenv("SSH_AUTH_SOCK");
        // Has to happen before any connection is made or program started: child processes inherit
        // the variable, so the built program looks for known_hosts in the same temporary home.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        QDir().mkpath(m_home.filePath(QStringLiteral(".ssh")));
        if (!m_sshd.startSshd()) {
            // A skip reason means that the server cannot run on this machine, and QSKIP here skips
            // every test of the class. A failed start without such a reason is a real failure.
            if (!m_sshd.skipReason().isEmpty()) {
                QSKIP(qPrintable(m_sshd.skipReason()));
            }
            QFAIL(qPrintable(m_sshd.errorString()));
        }
    }
    void init()
    {
        // Qt Test calls init() before each test function and again for each data row, so no row
        // sees the schedule or the errors of the row before it.
        QFile::remove(scheduleFilePath());
        QFile::remove(ErrorLog::defaultPath());
        // Several tests delete known_hosts or write another key into it; this restores the right
        // entry for the next one.
        knowSshd();
    }

    // Pages replace live pages whole: in one step where the server renames atomically, else by removing
    // the old page right before the rename. The folder is listed once per upload.
    void safePutReplacesLivePages_data()
    {
        QTest::addColumn<bool>("atomicRename");
        QTest::newRow("sshd, posix-rename@openssh.com") << true;
        QTest::newRow("asyncssh without the extension") << false;
    }
    void safePutReplacesLivePages()
    {
        QFETCH(bool, atomicRename);
        QTemporaryDir local;
        QTemporaryDir remote;
        SshTestServer asyncssh;
        SftpClient client;
        if (atomicRename) {
            pointAt(client, m_sshd);
            // sshd is entered by key: the password that pointAt() filled in is cleared, and the
            // key file takes its place.
            client.settings().password.clear();
            client.settings().privateKeyFile = m_sshd.userKey();
        } else {
            QVERIFY2(asyncssh.startAsyncssh(remote.path(), {QStringLiteral("--no-posix-rename")}),
                     qPrintable(asyncssh.errorString()));
            pointAt(client, asyncssh);
        }
        QString conversation;
        client.settings().conversationLog = [&conversation](const QString& line) { conversation += line + u'\n'; };
        // sshd sees the real file system and needs the full path. The asyncssh server was started
        // on remote.path(), so an empty directory already means that folder.
        const QString directory = atomicRename ? remote.path() : QString();
        // The first round fills an empty folder with 'a' pages, the second replaces them with 'b'
        // pages.
        for (const char fill : {'a', 'b'}) {
            // Clearing per round keeps the count of listings to one upload, and after the loop
            // leaves only the second round, the one that had live pages to replace.
            conversation.clear();
            SftpRemoteFolder folder(client);
            Publisher publisher(folder, {});
            QVERIFY2(publisher.open(directory) && publisher.send(pages(local.path(), fill)),
                     qPrintable(publisher.errorString()));
            QVERIFY(publisher.close());
            QCOMPARE(conversation.count(QStringLiteral("> list the folder")), 1);
        }
        // The old page is removed only where the server lacks the atomic rename; with it, a remove
        // in the conversation would mean a moment without a live page.
        QCOMPARE(conversation.contains(QStringLiteral("> remove")), !atomicRename);
        QCOMPARE(readFile(remote.filePath(QStringLiteral("Grüße.html"))), QByteArray(5000, 'b'));
        // Equal name lists also prove that no temporary file stayed behind.
        QCOMPARE(fileNames(remote.path()), fileNames(local.path()));
    }

    // A connection dropped in the middle of a page leaves the live page as it was and a partial
    // temporary file, which the next upload removes before it sends the page again; with retries the
    // same upload reconnects and completes.
    void dropDuringAPage_data()
    {
        QTest::addColumn<int>("write");
        QTest::addColumn<bool>("retries");
        QTest::newRow("first page") << 1 << false;
        QTest::newRow("middle page") << 2 << false;
        QTest::newRow("last page") << 3 << false;
        QTest::newRow("middle page, tried again") << 2 << true;
    }
    void dropDuringAPage()
    {
        QFETCH(int, write);
        QFETCH(bool, retries);
        QTemporaryDir local;
        QTemporaryDir remote;
        // The live pages are written straight into the server's folder, so 'o' marks old content
        // and 'n', below, the new.
        const QList<PublishFile> old = pages(remote.path(), 'o');
        SshTestServer server;
        // The number counts writes from 1, and the test takes each page as one write: 2 drops the
        // connection in files[1], Grüße.html. The later attempts go to this same running server,
        // so they can complete only because the drop does not come again.
        QVERIFY2(server.startAsyncssh(remote.path(), {QStringLiteral("--drop-at-write"), QString::number(write)}),
                 qPrintable(server.errorString()));
        SftpClient client;
        pointAt(client, server);
        const QList<PublishFile> files = pages(local.path(), 'n');
        PublishOptions options;
        // One pause in the list allows one more attempt, after 10 ms. An empty list means that the
        // first lost connection ends the upload.
        options.retryPausesMs = retries ? QList<int>{10} : QList<int>{};
        QStringList log;
        options.log = [&log](const QString& line) { log.append(line); };
        {
            // The block ends the first folder and publisher before a second pair is built on the
            // same client.
            SftpRemoteFolder folder(client);
            Publisher publisher(folder, options);
            QVERIFY(publisher.open(QString()));
            // The result of send() has to equal the retries flag: true when the upload could
            // reconnect, false when the drop was final.
            QCOMPARE(publisher.send(files), retries);
            (void)publisher.close();
        }
        const QString dropped = files[write - 1].remoteName;
        if (!retries) {
            // Only the page that was being written is checked for old content; pages before it
            // have already been replaced, for example page1.html when write is 2.
            QCOMPARE(readFile(remote.filePath(dropped)), QByteArray(5000, 'o'));
            const QString leftover = leftoverOf(remote.path(), dropped);
            QVERIFY(!leftover.isEmpty());
            SftpRemoteFolder folder(client);
            Publisher publisher(folder, options);
            QVERIFY(publisher.open(QString()) && publisher.send(files));
            QVERIFY(publisher.close());
            // The log gathers the lines of both uploads. The exact name of the leftover must
            // appear in it, which shows that its removal was reported.
            QVERIFY2(log.join(u'\n').contains(leftover), qPrintable(log.join(u'\n')));
        }
        for (const PublishFile& file : files) {
            QCOMPARE(readFile(remote.filePath(file.remoteName)), QByteArray(5000, 'n'));
        }
        // The same names on both sides: the partial file is gone and nothing else was added.
        QCOMPARE(fileNames(remote.path()), fileNames(local.path()));
    }

    // Connections=3 after a build: every page goes up whole, on several sessions (sshd counts their
    // log-ins: the one that lists the folder, then up to three), each checking the host key against
    // known_hosts and opening the key file with the passphrase the person typed once, for the first.
    void severalSessionsUploadEveryPage()
    {
        QTemporaryDir root;
        const QString serverRoot = root.filePath(QStringLiteral("server"));
        QDir().mkpath(serverRoot);
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 30);
        // The key needs a passphrase and the project does not hold one, so the upload has to ask
        // through askPassphrase.
        pointAt(site, m_sshd, serverRoot, m_sshd.userKeyWithPassphrase());
        site.project.settings.FTPConnections = 3;
        // Atomic, so that the count stays right whichever thread of the upload asks.
        std::atomic<int> asked{0};
        QStringList log;
        QString conversation;
        UploadBuildOptions options;
        options.askPassphrase = [&asked](const QString&) {
            ++asked;
            return std::optional<QString>(SshTestServer::passphrase());
        };
        options.log = [&log](const QString& line) { log.append(line); };
        options.conversationLog = [&conversation](const QString& line) { conversation += line + u'\n'; };
        // Handed to UploadBuild() for its two timeouts; the connection itself is made by SFTP, as
        // the project's protocol says.
        FtpClient timeouts;
        timeouts.settings().connectTimeoutMs = 5000;
        timeouts.settings().readTimeoutMs = 5000;
        bool uploaded = false;
        RunPhases phases = directoryPhases();
        // Replaces only the upload step of the normal phases, so the pages come from a real build
        // while the test supplies its own options. The result is kept in uploaded, since the run's
        // outcome alone would not tell why an upload failed.
        phases.uploadOrSchedule = [&](Project& project, RunState& state, RunHost& host) {
            uploaded = UploadBuild(project, state, host, timeouts, options);
            return uploaded;
        };
        // Earlier tests have logged in to the same sshd, so their count is taken off below.
        const int loginsBefore = sshdLogins(m_sshd);
        RecordingHost host;
        QCOMPARE(runGeneration(site.project, host, RunStart::ProcessAndUpload, phases), RunOutcome::Completed);
        QVERIFY2(uploaded, qPrintable(host.messageTexts().join(u'\n') + log.join(u'\n')));

        QVERIFY2(log.contains(QStringLiteral("Uploading on up to 3 connections at once.")),
                 qPrintable(log.join(u'\n')));
        const int logins = sshdLogins(m_sshd) - loginsBefore;
        // One log-in lists the folder and up to three send pages, so 4 is the most. At least 3
        // proves that two or more sessions were sending; the third may not be needed if the others
        // finish the pages first.
        QVERIFY2(logins >= 3 && logins <= 4, qPrintable(QString::number(logins)));
        // Every session opens the protected key, yet the person is asked once: the answer has to
        // be kept and shared with the later sessions.
        QCOMPARE(asked.load(), 1);
        QVERIFY(!conversation.contains(SshTestServer::passphrase()));
        QCOMPARE(fileNames(serverRoot), fileNames(site.outputFolder()));
        for (const QString& name : fileNames(serverRoot)) {
            QCOMPARE(readFile(serverRoot + u'/' + name), readFile(site.outputFolder() + u'/' + name));
        }
    }

    // The first sessions meet the trusted key, a later one another key under the same address: that
    // session is not used, and the upload fails naming it (it is no limit on sessions to work around),
    // though every page went up whole on the trusted sessions.
    void laterSessionWithAnotherKeyFailsTheUpload()
    {
        QTemporaryDir local;
        QTemporaryDir remote;
        SshTestServer server;
        QString otherFingerprint;
        // Creates a second key and also gives its fingerprint, which the error message must
        // contain later on.
        const QString otherKey = server.makeHostKey(QStringLiteral("other_host_key"), &otherFingerprint);
        // Connections 1 and 2 show the server's normal key, and from the third on the other one.
        // With one listing session and three wanted, the change falls on an additional session.
        QVERIFY2(server.startAsyncssh(remote.path(), {QStringLiteral("--other-host-key"), otherKey,
                                                      QStringLiteral("--other-key-from"), QStringLiteral("3")}),
                 qPrintable(server.errorString()));
        SftpClient client;
        pointAt(client, server);
        PublishOptions options;
        options.sessions = 3;
        // Makes the extra sessions from the settings pointAt() has just filled in, the trusted
        // fingerprint among them, so each one checks the key against the same value.
        options.moreSessions = SftpSessionsLike(client.settings());
        QList<PublishFile> files;
        for (int n = 1; n <= 12; ++n) {
            const QString name = QStringLiteral("page%1.html").arg(n);
            // Each page has its own letter, from 'b' for page1 to 'm' for page12, so content sent
            // under the wrong name by one of the sessions would show.
            writeFile(local.filePath(name), QByteArray(3000, char('a' + n)));
            files.append({local.filePath(name), name, SendWhen::Always});
        }
        SftpRemoteFolder folder(client);
        Publisher publisher(folder, options);
        QVERIFY2(publisher.open(QString()), qPrintable(publisher.errorString()));
        // send() must report failure even though the loop below finds every page complete: a
        // changed key may not be hidden by the success of the other sessions.
        QVERIFY(!publisher.send(files));
        QVERIFY2(publisher.errorString().contains(otherFingerprint), qPrintable(publisher.errorString()));
        publisher.close();
        for (const PublishFile& file : std::as_const(files)) {
            QCOMPARE(readFile(remote.filePath(file.remoteName)), readFile(file.localPath));
        }
    }

    // The built program: test-connection names an unknown key and stores one only through --trust with
    // exactly that key; build --upload then publishes, with --verbose showing no secret, and
    // --changed-only sends nothing the second time.
    void programTrustsThenPublishes()
    {
        QTemporaryDir root;
        const QString serverRoot = root.filePath(QStringLiteral("server"));
        QDir().mkpath(serverRoot);
        // Removes the entry init() wrote, so that the program meets a key it does not know.
        QFile::remove(knownHosts());
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 2);
        pointAt(site, m_sshd, serverRoot, m_sshd.userKeyWithPassphrase());
        site.project.settings.PrivateKeyPassphrase = SshTestServer::passphrase();
        QVERIFY(site.save());
        // The passphrase must not stand in the saved project file as readable text.
        QVERIFY(!readFile(site.projectPath).contains(SshTestServer::passphrase().toUtf8()));

        ProgramRun run = runQuorvel({QStringLiteral("test-connection"), site.projectPath});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errorText().contains(m_sshd.hostKeyFingerprint()) &&
                     run.errorText().contains(QStringLiteral("ssh-ed25519")),
                 qPrintable(run.errorText()));
        // The bytes of the project before a wrong --trust; they must be identical afterwards,
        // which rules out even a harmless rewrite.
        const QByteArray before = readFile(site.projectPath);
        QString otherFingerprint;
        // A well-formed fingerprint of a real key that the server does not show, so the refusal is
        // due to the mismatch and not to the format.
        QVERIFY(!m_sshd.makeHostKey(QStringLiteral("unused_key"), &otherFingerprint).isEmpty());
        run = runQuorvel(
            {QStringLiteral("test-connection"), site.projectPath, QStringLiteral("--trust=") + otherFingerprint});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errorText().contains(QStringLiteral("nothing was saved")), qPrintable(run.errorText()));
        QCOMPARE(readFile(site.projectPath), before);
        run = runQuorvel({QStringLiteral("test-connection"), site.projectPath,
                          QStringLiteral("--trust=") + m_sshd.hostKeyFingerprint()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errorText()));
        // The stored value is the fingerprint itself, and the build below relies on it: this test
        // does not put the known_hosts entry back.
        QCOMPARE(storedValue(site.projectPath, "TrustedHostKey"), m_sshd.hostKeyFingerprint().toLatin1());

        const QStringList build{QStringLiteral("build"),     site.projectPath,
                                QStringLiteral("--upload"),  QStringLiteral("--yes"),
                                QStringLiteral("--no-save"), QStringLiteral("--verbose")};
        run = runQuorvel(build);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errorText()));
        QCOMPARE(fileNames(serverRoot), fileNames(site.outputFolder()));
        QCOMPARE(readFile(serverRoot + QStringLiteral("/article1.html")),
                 readFile(site.outputFolder() + QStringLiteral("/article1.html")));
        const QString said = run.outputText() + run.errorText();
        // Proves that --verbose really showed the conversation; without it, the check that the
        // passphrase is absent would pass on empty output.
        QVERIFY2(said.contains(QStringLiteral("> write \"article1.html")), qPrintable(said));
        QVERIFY(!said.contains(SshTestServer::passphrase()));

        run = runQuorvel(build + QStringList{QStringLiteral("--changed-only")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errorText()));
        QVERIFY2(run.errorText().contains(QStringLiteral("Uploaded 0 file(s)")), qPrintable(run.errorText()));
        // Looks at the conversation as well as the total, so a page that was sent but not counted
        // would still fail the test.
        QVERIFY(!QString(run.outputText() + run.errorText()).contains(QStringLiteral("> write")));
    }

    // The window's test asks to trust an unknown key (Yes stores it and tests again); a key that changed
    // is refused without a question.
    void windowTestAsksAboutUnknownKeys_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("unknown, Yes") << "yes";
        QTest::newRow("unknown, No") << "no";
        QTest::newRow("changed") << "changed";
    }
    void windowTestAsksAboutUnknownKeys()
    {
        QFETCH(QString, situation);
        QTemporaryDir root;
        // With the entry from init() in place the key would be known, and no question would be
        // asked.
        QFile::remove(knownHosts());
        TestSite site = TestSite::make(root.path(), 1);
        pointAt(site, m_sshd, root.path(), m_sshd.userKey());
        QString otherFingerprint;
        QVERIFY(!m_sshd.makeHostKey(QStringLiteral("unused_key"), &otherFingerprint).isEmpty());
        // The project trusts a key other than the one sshd shows, which is how a changed host key
        // looks to the client.
        if (situation == QLatin1String("changed")) {
            site.project.settings.TrustedHostKey = otherFingerprint;
        }
        RecordingHost host;
        // In the "changed" row the answer is No, but it must not matter: the checks below allow no
        // question there.
        host.questionAnswer = situation == QLatin1String("yes") ? MessageAnswer::Yes : MessageAnswer::No;
        FtpClient unused;
        QCOMPARE(testConnectionOfferingTrust(site.project, unused, host), situation == QLatin1String("yes"));
        QVERIFY(!host.messages.isEmpty());
        if (situation == QLatin1String("changed")) {
            // One message with only an OK button: there is nothing the person could press to
            // accept the new key, and the stored one stays as it was.
            QCOMPARE(host.messages.size(), 1);
            QCOMPARE(host.messages[0].buttons, MessageButtons::Ok);
            QVERIFY2(host.messages[0].text.contains(otherFingerprint) &&
                         host.messages[0].text.contains(m_sshd.hostKeyFingerprint()),
                     qPrintable(host.messages[0].text));
            QCOMPARE(site.project.settings.TrustedHostKey, otherFingerprint);
            return;
        }
        QCOMPARE(host.messages[0].buttons, MessageButtons::YesNo);
        QVERIFY2(host.messages[0].text.contains(QStringLiteral("Trust this key for this project?")) &&
                     host.messages[0].text.contains(m_sshd.hostKeyFingerprint()),
                 qPrintable(host.messages[0].text));
        if (situation == QLatin1String("yes")) {
            QCOMPARE(site.project.settings.TrustedHostKey, m_sshd.hostKeyFingerprint());
            // The last message comes from the second test, made after Yes, so the new key was not
            // only stored but also used.
            QCOMPARE(host.messages.last().title, QStringLiteral("Connect OK"));
        } else {
            QVERIFY(site.project.settings.TrustedHostKey.isEmpty());
        }
    }

    // Settings that cannot work by SFTP are refused before anything connects: a proxy (SFTP does not go
    // through FTP proxies), a user name in the host field.
    void refusedBeforeConnecting_data()
    {
        QTest::addColumn<bool>("proxy");
        QTest::addColumn<QString>("message");
        QTest::newRow("proxy") << true << "FTP proxy";
        QTest::newRow("user in the host field") << false << "NAME@HOST";
    }
    void refusedBeforeConnecting()
    {
        QFETCH(bool, proxy);
        QFETCH(QString, message);
        QTemporaryDir root;
        TestSite site = TestSite::make(root.path(), 1);
        // Key, port and known_hosts are all right here, so only the one setting changed below can
        // be the reason for the refusal.
        pointAt(site, m_sshd, root.path(), m_sshd.userKey());
        site.project.settings.FTPUseProxy = proxy;
        if (!proxy) {
            // Overwrites the host that pointAt() set with one that carries a user name in front of
            // the address.
            site.project.settings.FTPHostname = QStringLiteral("sftp://me@127.0.0.1:") + QString::number(m_sshd.port());
        }
        RecordingHost host;
        FtpClient unused;
        // Called directly, without a build before it; the test expects false and a message that
        // names the offending setting.
        QVERIFY(!UploadBuild(site.project, RunState(), host, unused));
        QVERIFY(!host.messages.isEmpty());
        QVERIFY2(host.messages.last().text.contains(message), qPrintable(host.messages.last().text));
    }

    // An upload killed in the middle leaves every live page old and whole; the next one removes what the
    // killed one left and completes.
    void killedUploadLeavesLivePagesWhole()
    {
        QTemporaryDir root;
        const QString serverRoot = root.filePath(QStringLiteral("server"));
        QDir().mkpath(serverRoot);
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 3);
        // Only these two pages are live before the upload; any other page of the site would be new
        // on the server.
        for (const QString& name : {QStringLiteral("article0.html"), QStringLiteral("article1.html")}) {
            writeFile(serverRoot + u'/' + name, "old page");
        }
        SshTestServer stalling;
        // Write 1 carries article0.html through, and write 2 hangs in article1.html, which holds
        // the program still at a known place for the kill.
        QVERIFY2(stalling.startAsyncssh(serverRoot, {QStringLiteral("--stall-at-write"), QStringLiteral("2")}),
                 qPrintable(stalling.errorString()));
        pointAt(site, stalling, QString());
        // known_hosts has only sshd's key, so the key of this server is trusted through the
        // project.
        site.project.settings.TrustedHostKey = stalling.hostKeyFingerprint();
        QVERIFY(site.save());
        QProcess program;
        // Started by hand and not through runQuorvel(), because the test has to act while the
        // program is still running.
        program.start(QStringLiteral(QUORVEL_PROGRAM),
                      {QStringLiteral("build"), site.projectPath, QStringLiteral("--upload"), QStringLiteral("--yes"),
                       QStringLiteral("--no-save")});
        QVERIFY(program.waitForStarted());
        const QDeadlineTimer deadline(30000);
        // The temporary file of article1.html on the server is the sign that the upload has
        // reached the stalled write. Killing earlier could hit the program before it sent
        // anything; the deadline of 30 seconds keeps a failed start from hanging the test.
        while (leftoverOf(serverRoot, QStringLiteral("article1.html")).isEmpty() && !deadline.hasExpired()) {
            QThread::msleep(10);
        }
        QVERIFY(!deadline.hasExpired());
        ::kill(pid_t(program.processId()), SIGKILL);
        // Waits until the process is really gone, so that the files are compared in their final
        // state.
        QVERIFY(program.waitForFinished());
        // article0.html was finished before the stall and is already the new page; article1.html,
        // checked next, must still have its old text.
        QCOMPARE(readFile(serverRoot + QStringLiteral("/article0.html")),
                 readFile(site.outputFolder() + QStringLiteral("/article0.html")));
        QCOMPARE(readFile(serverRoot + QStringLiteral("/article1.html")), QByteArray("old page"));
        stalling.stop();

        SshTestServer server;
        // Uses the first server's host key again, so the TrustedHostKey in the project stays
        // valid. The port may be another, which is why the site is pointed at the new server and
        // saved once more.
        QVERIFY2(server.startAsyncssh(serverRoot, {}, stalling.hostKey()), qPrintable(server.errorString()));
        pointAt(site, server, QString());
        QVERIFY(site.save());
        const ProgramRun run = runQuorvel({QStringLiteral("build"), site.projectPath, QStringLiteral("--upload"),
                                           QStringLiteral("--yes"), QStringLiteral("--no-save")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errorText()));
        // The names match only if the temporary file of the killed upload was removed as well.
        QCOMPARE(fileNames(serverRoot), fileNames(site.outputFolder()));
    }

    // Three scheduled turns publish one article each through sshd, on Connections=3; then the host key
    // the project trusts is no longer the server's: the turn is refused, both keys named in Errors.txt,
    // nothing asked.
    void scheduledDripThenChangedKey()
    {
        QTemporaryDir root;
        const QString serverRoot = root.filePath(QStringLiteral("server"));
        QDir().mkpath(serverRoot);
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 4);
        pointAt(site, m_sshd, serverRoot, m_sshd.userKey());
        site.project.settings.FTPConnections = 3;
        QVERIFY(site.save());
        QString error;
        // Registered a day before the first turn. The project has been saved by then, since the
        // scheduled run is given no Project and has to work from the registered path.
        QVERIFY2(RegisterProject(site.projectPath, site.articles, 0, &error, T0.addDays(-1)), qPrintable(error));
        // Runs one scheduled turn as if the time were when, and returns its result with the
        // reported lines. Success is judged by failedProjects, so the return value of the run
        // itself is dropped.
        const auto turnAt = [](const QDateTime& when, QStringList* lines) {
            ScheduledRunOptions options;
            options.clock = [when] { return when; };
            // Always picking index 0 takes chance out of the order: turn 0 publishes article0,
            // turn 1 article1 and turn 2 article2, as the loop below expects.
            options.randomIndex = [](int) { return 0; };
            options.connectTimeoutMs = 5000;
            options.readTimeoutMs = 5000;
            options.retryPausesMs = {10};
            options.report = [lines](const QString& line) { lines->append(line); };
            ScheduledRunResult result;
            QString runError;
            (void)RunScheduledUploads(options, &result, &runError);
            return result;
        };
        QStringList said;
        for (int turn = 0; turn < 3; ++turn) {
            QStringList lines;
            const ScheduledRunResult result = turnAt(T0.addDays(turn), &lines);
            QVERIFY2(result.failedProjects == 0, qPrintable(lines.join(u'\n')));
            // The lines of all three turns are collected, because the message about several
            // connections need appear in only one of them.
            said += lines;
            QVERIFY2(QFile::exists(serverRoot + QStringLiteral("/article") + QString::number(turn) +
                                   QStringLiteral(".html")),
                     qPrintable(lines.join(u'\n')));
        }
        QVERIFY(errorsText().isEmpty());
        // A turn's send of more than one page shares them among the project's sessions.
        QVERIFY2(said.contains(QStringLiteral("Uploading on up to 3 connections at once.")),
                 qPrintable(said.join(u'\n')));

        // The fourth article still waits; known_hosts now names another key for the server.
        QString otherFingerprint;
        // The server keeps its key; only known_hosts is changed. To the client this looks the same
        // as a server whose key was replaced.
        const QString otherKey = m_sshd.makeHostKey(QStringLiteral("unused_key"), &otherFingerprint);
        const QList<QByteArray> fields = m_sshd.knownHostsLine().trimmed().split(' ');
        const QList<QByteArray> otherFields = readFile(otherKey + QStringLiteral(".pub")).trimmed().split(' ');
        // Builds a known_hosts line from the server's own host field, then the key type and key
        // data of the other .pub file. The comment at the end of the .pub line is left out, and
        // the old entry is overwritten.
        writeFile(knownHosts(), fields[0] + ' ' + otherFields[0] + ' ' + otherFields[1] + '\n');
        QStringList lines;
        // The turn of the next day, with article3 still to publish, so there is a reason to
        // connect and the key is really checked.
        const ScheduledRunResult result = turnAt(T0.addDays(3), &lines);
        QCOMPARE(result.failedProjects, 1);
        const QString errors = errorsText();
        QVERIFY2(errors.contains(m_sshd.hostKeyFingerprint()) && errors.contains(otherFingerprint) &&
                     errors.contains(QStringLiteral("has changed")),
                 qPrintable(errors));
    }
};

// Runs with QCoreApplication and needs no display; the messages of the window's test go to a
// RecordingHost instead of a dialog.
QTEST_GUILESS_MAIN(SftpPublishingTest)
#include "SftpPublishingTest.moc"
