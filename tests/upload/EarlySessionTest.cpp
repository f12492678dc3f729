// A session opened ahead on its own thread while the pages are made (FtpEarlySession), against real
// servers: taken over when it is as good as a new one, a refused log-in taken as the first try, and
// otherwise dropped without a word, so that what the upload says is the same as without it.

#include "FtpEarlySession.h"
#include "FtpPublisher.h"
#include "FtpTestServer.h"
#include "TestCertificates.h"
#include "TestFiles.h"
#include "UploadRecord.h"
#include "UploadTestSite.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

FtpClientSettings settingsFor(quint16 port, const QString& user, const QString& password)
{
    FtpClientSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.username = user;
    s.password = password;
    s.passive = true;
    s.connectTimeoutMs = 5000;
    s.readTimeoutMs = 5000;
    return s;
}

// What an upload says and how it ends. Left out: the ports of the data connections and whether a
// transfer starts with 125 or 150 (the server's timing, different from one session to the next).
struct Report
{
    QStringList lines;
    bool opened = false;
    bool sent = false;
    QString failures;
};

QString withoutTiming(const QString& line)
{
    static const QRegularExpression passive(QStringLiteral("^< 22[79] "));
    static const QRegularExpression starting(QStringLiteral("^< 1(25|50) "));
    if (line.contains(passive)) {
        return line.left(5);
    }
    return line.contains(starting) ? QStringLiteral("< 1xx") : line;
}

// open(), send() and close() of a publisher whose client reports into one list.
Report publish(const FtpClientSettings& settings, const QString& folder, const QList<PublishFile>& files,
               FtpEarlySession* early)
{
    Report report;
    FtpClient client;
    client.settings() = settings;
    client.settings().conversationLog = [&](const QString& line) { report.lines.append(withoutTiming(line)); };
    client.settings().notice = [&](const QString& line) { report.lines.append(QStringLiteral("notice: ") + line); };
    PublishOptions options;
    options.log = [&](const QString& line) { report.lines.append(QStringLiteral("log: ") + line); };
    options.retryPausesMs = {10, 10, 10};
    options.earlySession = early;
    FtpPublisher publisher(client, options);
    report.opened = publisher.open(folder);
    report.sent = report.opened && publisher.send(files);
    (void)publisher.close();
    report.failures = publisher.errorString();
    return report;
}

// How many commands of the log at path begin with verb.
int commandCount(const QString& path, const char* verb)
{
    int count = 0;
    for (const QByteArray& line : readFile(path).split('\n')) {
        count += line.startsWith(verb) ? 1 : 0;
    }
    return count;
}

// A port nothing listens on.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class EarlySessionTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_local;
    QTemporaryDir m_root;
    QList<PublishFile> m_files;

private slots:
    void initTestCase()
    {
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("site")));
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("page%1.html").arg(i);
            writeFile(m_local.filePath(name), QByteArray(100 + i, 'a'));
            m_files.append({m_local.filePath(name), name, SendWhen::Always});
        }
    }

    // How each kind of server is found after a "build" of some time, and that the upload then says
    // and does what it says and does without a session opened ahead.
    void handOver_data()
    {
        // "up", "up over TLS", "wrong password", "missing folder", "none", "gone during the build",
        // "other folder"
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("outcome");      // FtpEarlySession::HandOver
        QTest::addColumn<QString>("reported"); // in the failures ("" : none)
        QTest::newRow("server up") << "up" << int(FtpEarlySession::HandOver::Taken) << "";
        QTest::newRow("server up over TLS") << "up over TLS" << int(FtpEarlySession::HandOver::Taken) << "";
        QTest::newRow("refused log-in") << "wrong password" << int(FtpEarlySession::HandOver::Refused) << "530";
        QTest::newRow("missing folder") << "missing folder" << int(FtpEarlySession::HandOver::Refused) << "550";
        QTest::newRow("nothing listening") << "none" << int(FtpEarlySession::HandOver::Unused) << "Could not connect";
        QTest::newRow("server stopped during the build")
            << "gone during the build" << int(FtpEarlySession::HandOver::Unused) << "Could not connect";
        QTest::newRow("other folder at hand-over") << "other folder" << int(FtpEarlySession::HandOver::Unused) << "";
    }
    void handOver()
    {
        QFETCH(QString, server);
        QFETCH(int, outcome);
        QFETCH(QString, reported);
        FtpTestServer ftp;
        QTemporaryDir work;
        const QString commandLog = work.filePath(QStringLiteral("commands.log"));
        quint16 port = closedPort();
        const bool tls = server == QLatin1String("up over TLS");
        TestCertificates certificates;
        QStringList faults{QStringLiteral("--command-log"), commandLog};
        if (tls) {
            QVERIFY2(certificates.make(), qPrintable(certificates.errorString()));
            certificates.trustAuthority();
            faults << QStringLiteral("--tls-cert") << certificates.certificate(QStringLiteral("verified"))
                   << QStringLiteral("--tls-key") << certificates.key(QStringLiteral("verified"))
                   << QStringLiteral("--tls-required");
        }
        if (server != QLatin1String("none")) {
            QVERIFY2(ftp.startPyftpdlib(m_root.path(), faults), qPrintable(ftp.errorString()));
            port = ftp.port();
        }
        const QString password = server == QLatin1String("wrong password") ? QStringLiteral("wrong") : ftp.password();
        FtpClientSettings settings = settingsFor(port, ftp.user(), password);
        settings.encryption = tls ? FtpEncryption::Required : FtpEncryption::None;
        const QString earlyFolder =
            server == QLatin1String("missing folder") ? QStringLiteral("no such folder") : QStringLiteral("site");
        const QString folder = server == QLatin1String("other folder") ? QString() : earlyFolder;

        // Two sessions opened ahead: one to look at, one for an upload. Then the build.
        FtpEarlySession looked(settings, earlyFolder);
        FtpEarlySession used(settings, earlyFolder);
        const bool refused = server == QLatin1String("wrong password");
        QThread::msleep(refused ? 4000 : 1000); // servers answer a wrong password after a pause
        if (server == QLatin1String("gone during the build")) {
            ftp.stop(); // the sessions are open by now; nothing listens any more
        }

        FtpClient client;
        client.settings() = settings;
        std::optional<QHash<QString, qint64>> listing;
        QCOMPARE(int(looked.handOver(client, folder, &listing)), outcome);
        QCOMPARE(listing.has_value(), outcome == int(FtpEarlySession::HandOver::Taken));
        // A refused folder leaves the logged-in connection with the client, as its own try would.
        QCOMPARE(client.connected(),
                 outcome == int(FtpEarlySession::HandOver::Taken) || server == QLatin1String("missing folder"));
        client.disconnect();

        const int loginsBefore = commandCount(commandLog, "USER");
        const Report ahead = publish(settings, folder, m_files, &used);
        if (server != QLatin1String("none") && server != QLatin1String("gone during the build")) {
            // A session taken over (or a refusal taken as the first try) spares the upload its own log-in.
            QCOMPARE(commandCount(commandLog, "USER") - loginsBefore,
                     outcome == int(FtpEarlySession::HandOver::Unused) ? 1 : 0);
        }
        const Report plain = publish(settings, folder, m_files, nullptr);
        QCOMPARE(ahead.lines, plain.lines);
        QCOMPARE(ahead.opened, plain.opened);
        QCOMPARE(ahead.sent, plain.sent);
        QCOMPARE(ahead.failures, plain.failures);
        QVERIFY2(reported.isEmpty() ? ahead.failures.isEmpty() : ahead.failures.contains(reported),
                 qPrintable(ahead.failures));
    }

    // A build that fails: the session opened ahead is closed, and nothing it said is told.
    void neverTakenIsClosedSilently()
    {
        FtpTestServer ftp;
        QVERIFY2(ftp.startPyftpdlib(m_root.path()), qPrintable(ftp.errorString()));
        QStringList told;
        FtpClientSettings settings = settingsFor(ftp.port(), ftp.user(), ftp.password());
        settings.conversationLog = [&](const QString& line) { told.append(line); };
        settings.notice = [&](const QString& line) { told.append(line); };
        {
            FtpEarlySession early(settings, QStringLiteral("site"));
            QThread::msleep(300);
        }
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u'\n')));
    }

    // A build that fails while the server hangs ends at once: the session opened ahead gives up its
    // waits instead of sitting out their time-outs.
    void hungServerDoesNotHoldAFailedBuild_data()
    {
        QTest::addColumn<QString>("hang"); // "greeting", "log-in", "listing"
        QTest::newRow("never greets") << "greeting";
        QTest::newRow("stops answering at the log-in") << "log-in";
        QTest::newRow("stops answering at the listing") << "listing";
        QTest::newRow("stops sending the listing's data") << "listing data";
    }
    void hungServerDoesNotHoldAFailedBuild()
    {
        QFETCH(QString, hang);
        QTcpServer silent; // never accepts: the system completes the connection and nothing is sent
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        FtpTestServer ftp;
        QTemporaryDir work;
        const QString commandLog = work.filePath(QStringLiteral("commands.log"));
        quint16 port = silent.serverPort();
        if (hang == QLatin1String("listing data")) {
            QVERIFY2(ftp.startPyftpdlib(m_root.path(), {QStringLiteral("--stall-listing"),
                                                        QStringLiteral("--command-log"), commandLog}),
                     qPrintable(ftp.errorString()));
            port = ftp.port();
        } else if (hang != QLatin1String("greeting")) {
            const int answered = hang == QLatin1String("log-in") ? 1 : commandsBeforeListing();
            QVERIFY(answered > 0);
            QVERIFY2(ftp.startPyftpdlib(m_root.path(), {QStringLiteral("--stall-after"), QString::number(answered),
                                                        QStringLiteral("--command-log"), commandLog}),
                     qPrintable(ftp.errorString()));
            port = ftp.port();
        }
        FtpClientSettings settings = settingsFor(port, ftp.user(), ftp.password());
        settings.connectTimeoutMs = 60000;
        settings.readTimeoutMs = 60000;
        QElapsedTimer waited;
        {
            FtpEarlySession early(settings, QStringLiteral("site"));
            QThread::msleep(1500); // the build, failing; the session is stuck by now
            waited.start();
        }
        QVERIFY2(waited.elapsed() < 1000, qPrintable(QString::number(waited.elapsed())));
        if (hang.startsWith(QLatin1String("listing"))) { // the session did get as far as the listing
            QVERIFY(commandCount(commandLog, "MLSD") + commandCount(commandLog, "LIST") > 0);
        }
    }

    // The upload record read ahead is taken only while its file is the one that was read: a record
    // saved by another upload during the build (an atomic save puts another file in its place) is
    // read again. The record is read on a thread of its own at some moment before the upload takes
    // it: a change may come before the read, and the record taken is then the new one.
    void recordReadAhead_data()
    {
        QTest::addColumn<QString>("change"); // after the start: "none", "saved", "removed", "other path"
        QTest::addColumn<bool>("existed");
        QTest::addColumn<QString>("outcome"); // "taken", "not taken", "current if taken"
        QTest::newRow("unchanged") << "none" << true << "taken";
        QTest::newRow("missing and still missing") << "none" << false << "taken";
        QTest::newRow("saved again") << "saved" << true << "current if taken";
        QTest::newRow("removed") << "removed" << true << "current if taken";
        QTest::newRow("written where there was none") << "saved" << false << "current if taken";
        QTest::newRow("another record asked for") << "other path" << true << "not taken";
    }
    void recordReadAhead()
    {
        QFETCH(QString, change);
        QFETCH(bool, existed);
        QFETCH(QString, outcome);
        QTemporaryDir work;
        const QString path = work.filePath(QStringLiteral("record.txt"));
        const QByteArray hash(64, 'a');
        int pagesNow = 0;
        const auto saveWith = [&](int pages) {
            UploadRecord record;
            record.load(path);
            for (int i = 0; i < pages; ++i) {
                record.set(QStringLiteral("page%1.html").arg(i), 100, hash);
            }
            QString error;
            QVERIFY2(record.save(&error), qPrintable(error));
            pagesNow = pages;
        };
        if (existed) {
            saveWith(2);
        }
        FtpEarlySession early(settingsFor(closedPort(), QStringLiteral("u"), QStringLiteral("p")),
                              QStringLiteral("site"), path);
        QThread::msleep(300); // the build; the record was most likely read by now
        if (change == QLatin1String("saved")) {
            saveWith(3);
        } else if (change == QLatin1String("removed")) {
            QVERIFY(QFile::remove(path));
            pagesNow = 0;
        }
        UploadRecord record;
        const QString asked = change == QLatin1String("other path") ? work.filePath(QStringLiteral("other.txt")) : path;
        const bool taken = early.takeRecord(asked, &record);
        if (outcome != QLatin1String("current if taken")) {
            QCOMPARE(taken, outcome == QLatin1String("taken"));
        }
        if (taken) { // as if read now
            QCOMPARE(record.size(), pagesNow);
            QCOMPARE(record.matches(QStringLiteral("page1.html"), 100, hash), pagesNow > 0);
        }
    }

    // The fault the check above prevents: another upload during the build sends a page, and this
    // upload, holding the record from before, would take the page it has for the one on the server.
    void recordSavedDuringTheBuildIsReadAgain()
    {
        QTemporaryDir root;
        QTemporaryDir local;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("site")));
        const QByteArray home = qgetenv("QUORVEL_HOME");
        qputenv("QUORVEL_HOME", QFile::encodeName(local.filePath(QStringLiteral("home"))));
        FtpTestServer ftp;
        QVERIFY2(ftp.startPyftpdlib(root.path()), qPrintable(ftp.errorString()));
        const FtpClientSettings settings = settingsFor(ftp.port(), ftp.user(), ftp.password());
        const QString project = local.filePath(QStringLiteral("site.prj"));
        QList<PublishFile> files;
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("page%1.html").arg(i);
            writeFile(local.filePath(name), QByteArray(100, 'a'));
            files.append({local.filePath(name), name, SendWhen::Changed});
        }
        const auto publish = [&](FtpEarlySession* early) {
            FtpClient client;
            client.settings() = settings;
            PublishOptions options;
            options.projectPath = project;
            options.earlySession = early;
            FtpPublisher publisher(client, options);
            const bool ok = publisher.open(QStringLiteral("site")) && publisher.send(files);
            return publisher.close() && ok ? publisher.sentCount() : -1;
        };
        QCOMPARE(publish(nullptr), 3);
        FtpEarlySession early(
            settings, QStringLiteral("site"),
            UploadRecord::pathFor(project, settings.host, settings.port, settings.username, QStringLiteral("site")));
        QThread::msleep(1000); // the build; the record was read by now
        writeFile(files[1].localPath, QByteArray(100, 'b'));
        QCOMPARE(publish(nullptr), 1); // another upload in the meantime
        writeFile(files[1].localPath, QByteArray(100, 'a'));
        QCOMPARE(publish(&early), 1);
        QCOMPARE(readFile(root.filePath(QStringLiteral("site/page1.html"))), QByteArray(100, 'a'));
        qputenv("QUORVEL_HOME", home);
    }

    // `build --upload` at a terminal asks before it builds: a user who declines, however long they
    // took, caused no log-in on the server.
    void noLoginBeforeTheQuestionsAreAnswered()
    {
        QTemporaryDir root;
        const QString commandLog = root.filePath(QStringLiteral("commands.log"));
        FtpTestServer ftp;
        QVERIFY2(ftp.startPyftpdlib(m_root.path(), {QStringLiteral("--command-log"), commandLog}),
                 qPrintable(ftp.errorString()));
        TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 2);
        site.pointAt(ftp, QStringLiteral("site"));
        QVERIFY(site.save());
        // Standard input is a terminal; "n" comes a second and a half later.
        const QString script = root.filePath(QStringLiteral("at_terminal.py"));
        writeFile(script, "import os, pty, subprocess, sys, time\n"
                          "master, slave = pty.openpty()\n"
                          "child = subprocess.Popen(sys.argv[1:], stdin=slave, stdout=subprocess.DEVNULL,\n"
                          "                         stderr=subprocess.DEVNULL)\n"
                          "os.close(slave)\n"
                          "time.sleep(1.5)\n"
                          "os.write(master, b'n\\n')\n"
                          "sys.exit(child.wait(timeout=60))\n");
        QProcess run;
        run.start(QStringLiteral("/usr/bin/python3"), {script, QStringLiteral(QUORVEL_PROGRAM), QStringLiteral("build"),
                                                       site.projectPath, QStringLiteral("--upload")});
        QVERIFY(run.waitForFinished(90000));
        QCOMPARE(run.exitCode(), 1); // declined
        QCOMPARE(commandCount(commandLog, "USER"), 0);
    }

private:
    // How many commands the session opened ahead sends before it asks for the listing.
    int commandsBeforeListing()
    {
        FtpTestServer ftp;
        QTemporaryDir work;
        const QString commandLog = work.filePath(QStringLiteral("commands.log"));
        if (!ftp.startPyftpdlib(m_root.path(), {QStringLiteral("--command-log"), commandLog})) {
            return -1;
        }
        FtpEarlySession early(settingsFor(ftp.port(), ftp.user(), ftp.password()), QStringLiteral("site"));
        FtpClient client;
        client.settings() = settingsFor(ftp.port(), ftp.user(), ftp.password());
        std::optional<QHash<QString, qint64>> listing;
        if (early.handOver(client, QStringLiteral("site"), &listing) != FtpEarlySession::HandOver::Taken) {
            return -1;
        }
        client.disconnect();
        const QList<QByteArray> commands = readFile(commandLog).split('\n');
        for (int i = 0; i < commands.size(); ++i) {
            if (commands[i].startsWith("MLSD") || commands[i].startsWith("LIST")) {
                return i;
            }
        }
        return -1;
    }
};

QTEST_GUILESS_MAIN(EarlySessionTest)
#include "EarlySessionTest.moc"
