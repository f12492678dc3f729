// A session opened ahead on its own thread while the pages are made (FtpEarlySession), against real
// servers: taken over when it is as good as a new one, a refused log-in taken as the first try, and
// otherwise dropped without a word, so that what the upload says is the same as without it.

#include "FtpEarlySession.h"
#include "FtpPublisher.h"
#include "FtpTestServer.h"
#include "TestFiles.h"

#include <QElapsedTimer>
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
        QTest::addColumn<QString>("server");   // "up", "wrong password", "none", "gone during the build"
        QTest::addColumn<int>("outcome");      // FtpEarlySession::HandOver
        QTest::addColumn<QString>("reported"); // in the failures ("" : none)
        QTest::newRow("server up") << "up" << int(FtpEarlySession::HandOver::Taken) << "";
        QTest::newRow("refused log-in") << "wrong password" << int(FtpEarlySession::HandOver::Refused) << "530";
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
        quint16 port = closedPort();
        if (server != QLatin1String("none")) {
            QVERIFY2(ftp.startPyftpdlib(m_root.path()), qPrintable(ftp.errorString()));
            port = ftp.port();
        }
        const QString password = server == QLatin1String("wrong password") ? QStringLiteral("wrong") : ftp.password();
        const FtpClientSettings settings = settingsFor(port, ftp.user(), password);
        const QString folder = server == QLatin1String("other folder") ? QString() : QStringLiteral("site");

        // Two sessions opened ahead: one to look at, one for an upload. Then the build.
        FtpEarlySession looked(settings, QStringLiteral("site"));
        FtpEarlySession used(settings, QStringLiteral("site"));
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
        QCOMPARE(client.connected(), outcome == int(FtpEarlySession::HandOver::Taken));
        client.disconnect();

        const Report ahead = publish(settings, folder, m_files, &used);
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

    // A server that takes the connection and never greets: a build that fails meanwhile is held up
    // by the capped wait of the early session at most, not by the project's time-outs.
    void silentServerHoldsAFailedBuildBriefly()
    {
        QTcpServer silent; // never accepts: the system completes the connection and nothing is sent
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        FtpClientSettings settings = settingsFor(silent.serverPort(), QStringLiteral("u"), QStringLiteral("p"));
        settings.connectTimeoutMs = 60000;
        settings.readTimeoutMs = 60000;
        QElapsedTimer waited;
        waited.start();
        {
            FtpEarlySession early(settings, QString());
        }
        QVERIFY2(waited.elapsed() < FtpEarlySession::EarlyWaitCapMs + 5000,
                 qPrintable(QString::number(waited.elapsed())));
    }
};

QTEST_GUILESS_MAIN(EarlySessionTest)
#include "EarlySessionTest.moc"
