// The FTP client against real servers and proxies on loopback.

#include "FtpClient.h"

#include "FtpControlConnection.h"
#include "FtpTestServer.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray pageContent(int size)
{
    QByteArray content;
    content.reserve(size);
    for (int i = 0; content.size() < size; ++i) {
        content += "<p>line " + QByteArray::number(i) + " \xc3\xa4\r\n";
    }
    content.truncate(size);
    return content;
}

void pointAt(FtpClient& client, const FtpTestServer& server, const QString& host = QStringLiteral("127.0.0.1"))
{
    FtpClientSettings& s = client.settings();
    s.host = host;
    s.port = server.port();
    s.username = server.user();
    s.password = server.password();
    s.proxyKind = ProxyKind::None;
    s.readTimeoutMs = 10000;
    s.connectTimeoutMs = 5000;
}

} // namespace

class FtpClientTest : public QObject
{
    Q_OBJECT

private slots:
    void uploadsAndSizes_data();
    void uploadsAndSizes();
    void uploadsToVsftpd_data();
    void uploadsToVsftpd();
    void loginFailures_data();
    void loginFailures();
    void brokenGreetings_data();
    void brokenGreetings();
    void activeIpv6WithoutEprtFailsClearly();
    void missingDirectoryKeepsConnection();
    void refusedStoreKeepsConnection();
    void serverClosesDuringUpload();
    void stalledServerTimesOut();
    void lineBreaksAreNeverSent();
    void refusedPairIsNeitherSentNorLogged();
    void proxyConversations_data();
    void proxyConversations();
    void httpProxyIsRefusedAfterGreeting();
    void realFtpProxy_data();
    void realFtpProxy();

private:
    void uploadTwoFilesAndCheck(FtpClient& client, const QString& root);
    QTemporaryDir m_local;
};

// Two files (the second replaces nothing, the first is stored twice to check replacing), content
// checked on disk, SIZE of a stored and a missing file.
void FtpClientTest::uploadTwoFilesAndCheck(FtpClient& client, const QString& root)
{
    const QByteArray small = pageContent(5000);
    const QByteArray large = pageContent(3 * 1024 * 1024 + 17);
    const QString smallPath = m_local.filePath(QStringLiteral("small.html"));
    const QString largePath = m_local.filePath(QStringLiteral("large.html"));
    writeFile(smallPath, small);
    writeFile(largePath, large);

    QStringList conversation;
    client.settings().conversationLog = [&conversation](const QString& line) { conversation.append(line); };
    QVERIFY2(client.putFile(largePath, QStringLiteral("page.html")), qPrintable(client.errorString()));
    QVERIFY2(client.putFile(smallPath, QStringLiteral("page.html")), qPrintable(client.errorString()));
    QVERIFY2(client.putFile(largePath, QStringLiteral("big page.html")), qPrintable(client.errorString()));
    client.settings().conversationLog = nullptr;
    QVERIFY2(StoresWentWithTheirPorts(conversation, client.settings().passive, 3),
             qPrintable(conversation.join(u'\n')));
    QCOMPARE(readFile(root + QStringLiteral("/page.html")), small);
    QCOMPARE(readFile(root + QStringLiteral("/big page.html")), large);
    QCOMPARE(client.size(QStringLiteral("page.html")), qint64(small.size()));
    QCOMPARE(client.size(QStringLiteral("missing.html")), qint64(-1));
    QVERIFY(client.connected());
    // In passive mode a rename carries the next transfer's port request (PASV or EPSV): the transfer
    // after it takes that port, and any other command first passes over its reply.
    QCOMPARE(client.rename(QStringLiteral("page.html"), QStringLiteral("moved.html")), FtpRenameOutcome::Renamed);
    QVERIFY2(client.putFile(largePath, QStringLiteral("after.html")), qPrintable(client.errorString()));
    QCOMPARE(client.rename(QStringLiteral("after.html"), QStringLiteral("after2.html")), FtpRenameOutcome::Renamed);
    QCOMPARE(client.size(QStringLiteral("moved.html")), qint64(small.size()));
    QVERIFY2(client.putFile(smallPath, QStringLiteral("last.html")), qPrintable(client.errorString()));
    QCOMPARE(readFile(root + QStringLiteral("/after2.html")), large);
    QCOMPARE(readFile(root + QStringLiteral("/last.html")), small);
    QVERIFY(client.connected());
}

void FtpClientTest::uploadsAndSizes_data()
{
    QTest::addColumn<bool>("passive");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QStringList>("faults");
    QTest::newRow("passive IPv4") << true << QStringLiteral("127.0.0.1") << QStringList();
    QTest::newRow("active IPv4") << false << QStringLiteral("127.0.0.1") << QStringList();
    QTest::newRow("passive IPv6 (EPSV)") << true << QStringLiteral("::1") << QStringList();
    QTest::newRow("active IPv6 (EPRT)") << false << QStringLiteral("::1") << QStringList();
    QTest::newRow("passive IPv6, EPSV refused: PASV")
        << true << QStringLiteral("::1") << QStringList{QStringLiteral("--refuse-extended")};
    QTest::newRow("multi-line greeting") << true << QStringLiteral("127.0.0.1")
                                         << QStringList{QStringLiteral("--banner-lines"), QStringLiteral("4")};
}

void FtpClientTest::uploadsAndSizes()
{
    QFETCH(bool, passive);
    QFETCH(QString, host);
    QFETCH(QStringList, faults);
    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path(), faults, host), qPrintable(server.errorString()));
    FtpClient client;
    pointAt(client, server, host);
    client.settings().passive = passive;
    QVERIFY(!client.connected());
    QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
    QVERIFY(client.connected());
    QVERIFY(!client.connectAndLogin());
    QCOMPARE(client.errorString(), QStringLiteral("Already connected."));
    QVERIFY(client.connected());
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("web")));
    QVERIFY2(client.changeDirectory(QStringLiteral("web")), qPrintable(client.errorString()));
    uploadTwoFilesAndCheck(client, root.path() + QStringLiteral("/web"));
    client.disconnect();
    QVERIFY(!client.connected());
    // The same client serves the next use.
    QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
    client.disconnect();
}

void FtpClientTest::uploadsToVsftpd_data()
{
    QTest::addColumn<bool>("passive");
    QTest::newRow("passive") << true;
    QTest::newRow("active") << false;
}

void FtpClientTest::uploadsToVsftpd()
{
    QFETCH(bool, passive);
    QTemporaryDir root;
    FtpTestServer server;
    if (!server.startVsftpd(root.path())) {
        if (!server.skipReason().isEmpty()) {
            QSKIP(qPrintable(server.skipReason()));
        }
        QFAIL(qPrintable(server.errorString()));
    }
    FtpClient client;
    pointAt(client, server);
    client.settings().passive = passive;
    QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
    uploadTwoFilesAndCheck(client, root.path());
    client.disconnect();
}

void FtpClientTest::loginFailures_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    QTest::newRow("wrong password") << QStringLiteral("tester") << QStringLiteral("not-it")
                                    << QStringLiteral(" refused the password: 530 ");
    QTest::newRow("unknown user") << QStringLiteral("nobody-here") << QStringLiteral("x")
                                  << QStringLiteral(" refused the password: 530 ");
}

void FtpClientTest::loginFailures()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path()), qPrintable(server.errorString()));
    FtpClient client;
    pointAt(client, server);
    client.settings().username = user;
    client.settings().password = password;
    QVERIFY(!client.connectAndLogin());
    const QString error = client.errorString();
    QVERIFY2(error.startsWith(QStringLiteral("FTP server 127.0.0.1:%1").arg(server.port())), qPrintable(error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    QVERIFY2(!error.contains(password), "the password must never appear in a message");
    QVERIFY(!client.connected());

    // Nobody listening.
    client.settings().port = 1;
    QVERIFY(!client.connectAndLogin());
    QVERIFY2(client.errorString().startsWith(QStringLiteral("Could not connect to FTP server 127.0.0.1:1")),
             qPrintable(client.errorString()));
}

void FtpClientTest::brokenGreetings_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1 MB line") << QStringLiteral("longline") << QStringLiteral("reply line longer than");
    QTest::newRow("not FTP") << QStringLiteral("garbage") << QStringLiteral("not an FTP reply");
    QTest::newRow("endless multi-line") << QStringLiteral("endless") << QStringLiteral("reply longer than");
}

void FtpClientTest::brokenGreetings()
{
    QFETCH(QString, mode);
    QFETCH(QString, expected);
    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path(), {QStringLiteral("--greeting"), mode}),
             qPrintable(server.errorString()));
    FtpClient client;
    pointAt(client, server);
    QVERIFY(!client.connectAndLogin());
    QVERIFY2(client.errorString().contains(expected), qPrintable(client.errorString()));
    QVERIFY(client.errorString().size() < 1000);
    QVERIFY(!client.connected());
}

// PORT cannot carry an IPv6 address: when EPRT is refused the upload fails with a clear message and
// the session stays usable.
void FtpClientTest::activeIpv6WithoutEprtFailsClearly()
{
    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path(), {QStringLiteral("--refuse-extended")}, QStringLiteral("::1")),
             qPrintable(server.errorString()));
    FtpClient client;
    pointAt(client, server, QStringLiteral("::1"));
    client.settings().passive = false;
    writeFile(m_local.filePath(QStringLiteral("a6.html")), "a");
    QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
    QVERIFY(!client.putFile(m_local.filePath(QStringLiteral("a6.html")), QStringLiteral("a6.html")));
    QVERIFY2(client.errorString().startsWith(QStringLiteral("FTP server [::1]:%1 refused EPRT").arg(server.port())),
             qPrintable(client.errorString()));
    QVERIFY(client.connected());
    client.disconnect();
}

void FtpClientTest::missingDirectoryKeepsConnection()
{
    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path()), qPrintable(server.errorString()));
    FtpClient client;
    pointAt(client, server);
    QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
    QVERIFY(!client.changeDirectory(QStringLiteral("no/such/dir")));
    QVERIFY2(client.errorString().contains(QStringLiteral("\"no/such/dir\": 550")), qPrintable(client.errorString()));
    QVERIFY(client.connected());
    writeFile(m_local.filePath(QStringLiteral("a.html")), "a");
    QVERIFY2(client.putFile(m_local.filePath(QStringLiteral("a.html")), QStringLiteral("a.html")),
             qPrintable(client.errorString()));
    // A local file that cannot be opened fails before anything is sent.
    QVERIFY(!client.putFile(m_local.filePath(QStringLiteral("none.html")), QStringLiteral("none.html")));
    QVERIFY2(client.errorString().contains(QStringLiteral("none.html")), qPrintable(client.errorString()));
    QVERIFY(client.connected());
    client.disconnect();
}

void FtpClientTest::refusedStoreKeepsConnection()
{
    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path(), {QStringLiteral("--refuse-stor"), QStringLiteral("bad*")}),
             qPrintable(server.errorString()));
    FtpClient client;
    pointAt(client, server);
    client.settings().passive = true;
    writeFile(m_local.filePath(QStringLiteral("p.html")), "page");
    QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
    QVERIFY(!client.putFile(m_local.filePath(QStringLiteral("p.html")), QStringLiteral("bad.html")));
    QCOMPARE(client.errorString(),
             QStringLiteral("FTP server 127.0.0.1:%1 refused to store bad.html: 550 Storing this file is not allowed.")
                 .arg(server.port()));
    QVERIFY(client.connected());
    QVERIFY2(client.putFile(m_local.filePath(QStringLiteral("p.html")), QStringLiteral("good.html")),
             qPrintable(client.errorString()));
    QCOMPARE(readFile(root.filePath(QStringLiteral("good.html"))), QByteArray("page"));
    QVERIFY(!QFile::exists(root.filePath(QStringLiteral("bad.html"))));
    client.disconnect();
}

void FtpClientTest::serverClosesDuringUpload()
{
    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path(), {QStringLiteral("--close-during-stor"), QStringLiteral("10000")}),
             qPrintable(server.errorString()));
    FtpClient client;
    pointAt(client, server);
    client.settings().passive = true;
    writeFile(m_local.filePath(QStringLiteral("big.html")), pageContent(8 * 1024 * 1024));
    QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
    QVERIFY(!client.putFile(m_local.filePath(QStringLiteral("big.html")), QStringLiteral("big.html")));
    QVERIFY2(client.errorString().contains(QStringLiteral("FTP server 127.0.0.1:%1").arg(server.port())),
             qPrintable(client.errorString()));
    QVERIFY(!client.connected());
    client.disconnect(); // harmless when already closed
}

void FtpClientTest::stalledServerTimesOut()
{
    QTemporaryDir root;
    FtpTestServer server;
    // USER, PASS, TYPE, SYST are answered; the data connection command is not.
    QVERIFY2(server.startPyftpdlib(root.path(), {QStringLiteral("--stall-after"), QStringLiteral("4")}),
             qPrintable(server.errorString()));
    FtpClient client;
    pointAt(client, server);
    client.settings().passive = true;
    client.settings().readTimeoutMs = 1500;
    writeFile(m_local.filePath(QStringLiteral("s.html")), "s");
    QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
    QVERIFY(!client.putFile(m_local.filePath(QStringLiteral("s.html")), QStringLiteral("s.html")));
    QCOMPARE(client.errorString(),
             QStringLiteral("FTP server 127.0.0.1:%1 did not answer within 1.5 seconds.").arg(server.port()));
    QVERIFY(!client.connected());
}

// Through the scripted proxy (transparent, which records every line) nothing with an injected line
// break ever reaches the wire, and the session goes on.
void FtpClientTest::lineBreaksAreNeverSent()
{
    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path()), qPrintable(server.errorString()));
    FtpTestServer proxy;
    QVERIFY2(proxy.startScriptedProxy(server.port(), QStringLiteral("transparent"), QStringLiteral("127.0.0.1")),
             qPrintable(proxy.errorString()));
    FtpClient client;
    pointAt(client, server);
    client.settings().proxyKind = ProxyKind::Transparent;
    client.settings().proxyHost = QStringLiteral("127.0.0.1");
    client.settings().proxyPort = proxy.port();

    const QString injected = QStringLiteral("x\r\nDELE victim.html");
    for (QString FtpClientSettings::*field : {&FtpClientSettings::username, &FtpClientSettings::password,
                                              &FtpClientSettings::host, &FtpClientSettings::proxyUsername}) {
        const QString kept = client.settings().*field;
        client.settings().*field = injected;
        QVERIFY(!client.connectAndLogin());
        QVERIFY2(client.errorString().contains(QStringLiteral("line break")), qPrintable(client.errorString()));
        QVERIFY(!client.connected());
        client.settings().*field = kept;
    }
    QVERIFY(proxy.proxyLog().isEmpty()); // refused before connecting

    writeFile(m_local.filePath(QStringLiteral("v.html")), "v");
    QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
    QVERIFY(!client.changeDirectory(injected));
    QVERIFY(!client.putFile(m_local.filePath(QStringLiteral("v.html")), injected));
    QVERIFY(!client.putFile(m_local.filePath(QStringLiteral("v.html")), QStringLiteral("a\nb")));
    QCOMPARE(client.size(injected), qint64(-1));
    QVERIFY(client.connected());
    QVERIFY2(client.putFile(m_local.filePath(QStringLiteral("v.html")), QStringLiteral("v.html")),
             qPrintable(client.errorString()));
    client.disconnect();
    for (const QString& line : proxy.proxyLog()) {
        QVERIFY2(!line.contains(QStringLiteral("DELE")) && !line.contains(QStringLiteral("victim")), qPrintable(line));
    }
}

// Two commands sent in one write go whole or not at all: a line break in the second keeps the
// first from the wire and from the conversation log too.
void FtpClientTest::refusedPairIsNeitherSentNorLogged()
{
    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path()), qPrintable(server.errorString()));
    FtpClientSettings settings;
    settings.readTimeoutMs = 10000;
    settings.connectTimeoutMs = 5000;
    QStringList conversation;
    settings.conversationLog = [&conversation](const QString& line) { conversation.append(line); };
    FtpControlConnection control(settings);
    QVERIFY2(control.open(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("server")),
             qPrintable(control.error()));
    conversation.clear();
    QVERIFY(!control.sendTogether("RNFR", QStringLiteral("a.html"), "RNTO", QStringLiteral("b\r\nDELE a.html")));
    QVERIFY2(control.error().contains(QStringLiteral("line break")), qPrintable(control.error()));
    QVERIFY2(conversation.isEmpty(), qPrintable(conversation.join(u'\n')));
    // Nothing is waiting on the connection: the next command gets its own reply.
    const auto noop = control.command("NOOP");
    QVERIFY(noop && noop->code == 200);
    control.quit();
}

void FtpClientTest::proxyConversations_data()
{
    QTest::addColumn<QString>("convention");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("proxyUser");
    QTest::addColumn<QString>("proxyPassword");
    QTest::addColumn<bool>("proxyHostSet");
    // %H host, %U user, %P password
    QTest::addColumn<QStringList>("expected");
    const QString pu = QStringLiteral("puser");
    const QString pp = QStringLiteral("ppass");
    const QStringList tail{QStringLiteral("TYPE I"), QStringLiteral("SYST"), QStringLiteral("PASV"),
                           QStringLiteral("STOR up.html"), QStringLiteral("QUIT")};
    QTest::newRow("User Site, proxy log-in") << "usersite" << int(ProxyKind::UserSite) << pu << pp << true
                                             << QStringList{"USER puser", "PASS ppass", "USER %U@%H", "PASS %P"} + tail;
    QTest::newRow("User Site, no proxy log-in") << "usersite" << int(ProxyKind::UserSite) << QString() << pp << true
                                                << QStringList{"USER %U@%H", "PASS %P"} + tail;
    QTest::newRow("Site") << "site" << int(ProxyKind::Site) << pu << pp << true
                          << QStringList{"USER puser", "PASS ppass", "SITE %H", "USER %U", "PASS %P"} + tail;
    QTest::newRow("Site, no proxy host: straight to Host:Port")
        << "site" << int(ProxyKind::Site) << QString() << QString() << false
        << QStringList{"SITE %H", "USER %U", "PASS %P"} + tail;
    QTest::newRow("Open") << "open" << int(ProxyKind::Open) << pu << pp << true
                          << QStringList{"USER puser", "PASS ppass", "OPEN %H", "USER %U", "PASS %P"} + tail;
    QTest::newRow("User Pass") << "userpass" << int(ProxyKind::UserPass) << pu << pp << true
                               << QStringList{"USER %U@puser@%H", "PASS %P@ppass"} + tail;
    QTest::newRow("User Pass, empty proxy password") << "userpass" << int(ProxyKind::UserPass) << pu << QString()
                                                     << true << QStringList{"USER %U@puser@%H", "PASS %P"} + tail;
    QTest::newRow("Transparent") << "transparent" << int(ProxyKind::Transparent) << pu << pp << true
                                 << QStringList{"USER puser", "PASS ppass", "USER %U", "PASS %P"} + tail;
}

void FtpClientTest::proxyConversations()
{
    QFETCH(QString, convention);
    QFETCH(int, kind);
    QFETCH(QString, proxyUser);
    QFETCH(QString, proxyPassword);
    QFETCH(bool, proxyHostSet);
    QFETCH(QStringList, expected);
    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path()), qPrintable(server.errorString()));
    FtpTestServer proxy;
    const QString target = QStringLiteral("ftp.example.test");
    QVERIFY2(proxy.startScriptedProxy(server.port(), convention, target, proxyUser, proxyPassword),
             qPrintable(proxy.errorString()));

    FtpClient client;
    FtpClientSettings& s = client.settings();
    s.host = target;
    s.port = 21;
    s.username = server.user();
    s.password = server.password();
    s.passive = true;
    s.proxyKind = ProxyKind(kind);
    s.proxyUsername = proxyUser;
    s.proxyPassword = proxyPassword;
    if (proxyHostSet) {
        s.proxyHost = QStringLiteral("127.0.0.1");
        s.proxyPort = proxy.port();
    } else {
        // The "proxy" is then the server the client connects to itself.
        s.host = QStringLiteral("127.0.0.1");
        s.port = proxy.port();
        proxy.stop();
        QVERIFY2(proxy.startScriptedProxy(server.port(), convention, s.host), qPrintable(proxy.errorString()));
        s.port = proxy.port();
    }
    writeFile(m_local.filePath(QStringLiteral("up.html")), "uploaded through the proxy");
    QVERIFY2(client.connectAndLogin(),
             qPrintable(client.errorString() + QLatin1Char(' ') + proxy.proxyLog().join(QLatin1Char('|'))));
    QVERIFY2(client.putFile(m_local.filePath(QStringLiteral("up.html")), QStringLiteral("up.html")),
             qPrintable(client.errorString()));
    client.disconnect();
    QCOMPARE(readFile(root.filePath(QStringLiteral("up.html"))), QByteArray("uploaded through the proxy"));

    QStringList want;
    for (QString line : expected) {
        want << line.replace(QStringLiteral("%H"), s.host)
                    .replace(QStringLiteral("%U"), s.username)
                    .replace(QStringLiteral("%P"), s.password);
    }
    QTRY_COMPARE(proxy.proxyLog(), want);
}

void FtpClientTest::httpProxyIsRefusedAfterGreeting()
{
    QTemporaryDir root;
    FtpTestServer proxy;
    QVERIFY2(proxy.startScriptedProxy(1, QStringLiteral("transparent"), QStringLiteral("h")),
             qPrintable(proxy.errorString()));
    FtpClient client;
    client.settings().host = QStringLiteral("ftp.example.test");
    client.settings().proxyKind = ProxyKind::HttpProxyWithFtp;
    client.settings().proxyHost = QStringLiteral("127.0.0.1");
    client.settings().proxyPort = proxy.port();
    QVERIFY(!client.connectAndLogin());
    QCOMPARE(client.errorString(), QStringLiteral("Command not supported."));
    QVERIFY(!client.connected());
    QVERIFY(proxy.proxyLog().isEmpty());
}

void FtpClientTest::realFtpProxy_data()
{
    QTest::addColumn<bool>("magicUser");
    QTest::addColumn<bool>("passive");
    QTest::newRow("User Site, passive") << true << true;
    QTest::newRow("User Site, active") << true << false;
    QTest::newRow("Transparent, passive") << false << true;
    QTest::newRow("Transparent, active") << false << false;
}

// The real ftp-proxy refuses EPSV/EPRT (the client falls back on IPv6) and relays PASV and PORT.
void FtpClientTest::realFtpProxy()
{
    QFETCH(bool, magicUser);
    QFETCH(bool, passive);
    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path()), qPrintable(server.errorString()));
    FtpTestServer proxy;
    if (!proxy.startFtpProxy(server.port(), magicUser)) {
        if (!proxy.skipReason().isEmpty()) {
            QSKIP(qPrintable(proxy.skipReason()));
        }
        QFAIL(qPrintable(proxy.errorString()));
    }
    FtpClient client;
    pointAt(client, server);
    FtpClientSettings& s = client.settings();
    s.passive = passive;
    s.proxyHost = QStringLiteral("127.0.0.1");
    s.proxyPort = proxy.port();
    if (magicUser) {
        // This proxy wants the destination as host:port in the user name, which the client writes for a
        // port other than 21.
        s.proxyKind = ProxyKind::UserSite;
    } else {
        s.proxyKind = ProxyKind::Transparent;
    }
    writeFile(m_local.filePath(QStringLiteral("px.html")), pageContent(200000));
    QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
    QVERIFY2(client.putFile(m_local.filePath(QStringLiteral("px.html")), QStringLiteral("px.html")),
             qPrintable(client.errorString()));
    QVERIFY2(client.putFile(m_local.filePath(QStringLiteral("px.html")), QStringLiteral("px2.html")),
             qPrintable(client.errorString()));
    QCOMPARE(client.size(QStringLiteral("px.html")), qint64(200000));
    client.disconnect();
    QCOMPARE(readFile(root.filePath(QStringLiteral("px2.html"))), pageContent(200000));
}

QTEST_GUILESS_MAIN(FtpClientTest)
#include "FtpClientTest.moc"
