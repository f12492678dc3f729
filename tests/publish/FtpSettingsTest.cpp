// FTP settings of a project as the client gets them, and the connection test against a real server.

#include "FtpSettings.h"

#include "FtpTestServer.h"
#include "IniDocument.h"
#include "MessageHost.h"
#include "PasswordProtection.h"
#include "Project.h"
#include "RecordingHost.h"
#include "SftpSettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class FtpSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void applyFtpSettings_data();
    void applyFtpSettings();
    void unchosenProxyTypeKeepsKind();
    void remoteDirectory_data();
    void remoteDirectory();
    void connectionTest();
    void hostField_data();
    void hostField();
    void passwordsThatCannotBeRead_data();
    void passwordsThatCannotBeRead();
    void sftpPort_data();
    void sftpPort();
};

// The port field starts at FTP's 21; by SFTP that means SSH's 22, unless the host field names a port.
void FtpSettingsTest::sftpPort_data()
{
    QTest::addColumn<QString>("hostField");
    QTest::addColumn<QString>("portField");
    QTest::addColumn<int>("port");
    QTest::newRow("port field untouched") << "example.com"
                                          << "21" << 22;
    QTest::newRow("port field typed") << "example.com"
                                      << "2222" << 2222;
    QTest::newRow("port field no number") << "example.com"
                                          << "ssh" << 22;
    QTest::newRow("port in the host field") << "sftp://example.com:21"
                                            << "2222" << 21;
}

void FtpSettingsTest::sftpPort()
{
    QFETCH(QString, hostField);
    QFETCH(QString, portField);
    QFETCH(int, port);
    ProjectSettings s;
    s.Protocol = ProtocolSftp;
    s.FTPHostname = hostField;
    s.FTPPort = portField;
    SftpClientSettings client;
    ApplySftpSettings(s, client);
    QCOMPARE(client.host, QStringLiteral("example.com"));
    QCOMPARE(client.port, port);
}

void FtpSettingsTest::hostField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port"); // 21: the port field's value
    QTest::newRow("name") << "ftp.example.com"
                          << "ftp.example.com" << 21;
    QTest::newRow("IPv6 in brackets") << "[::1]"
                                      << "::1" << 21;
    QTest::newRow("IPv6 in brackets with port") << "[::1]:2121"
                                                << "::1" << 2121;
    QTest::newRow("bare IPv6") << "::1"
                               << "::1" << 21;
    QTest::newRow("ftp://host") << "ftp://example.com"
                                << "example.com" << 21;
    QTest::newRow("FTP://host:port/path") << " FTP://example.com:990/www/ "
                                          << "example.com" << 990;
    QTest::newRow("ftp://[::1]:2121") << "ftp://[::1]:2121"
                                      << "::1" << 2121;
    QTest::newRow("port that is no number") << "ftp://example.com:abc"
                                            << "example.com" << -1;
    QTest::newRow("ftp://user:password@host:port (refused)") << "ftp://me:pa:ss@example.com:2121/www"
                                                             << "example.com" << 2121;
    QTest::newRow("user@host (refused)") << "me@example.com"
                                         << "example.com" << 21;
    QTest::newRow("sftp://host:port") << "SFTP://example.com:2222/www"
                                      << "example.com" << 2222;
}

void FtpSettingsTest::hostField()
{
    QFETCH(QString, typed);
    QFETCH(QString, host);
    QFETCH(int, port);
    ProjectSettings s;
    s.FTPHostname = typed;
    s.FTPPort = QStringLiteral("21");
    FtpClientSettings client;
    ApplyFtpSettings(s, client);
    QCOMPARE(client.host, host);
    QCOMPARE(client.port, port);
    QCOMPARE(client.hostHeldCredentials, typed.contains(u'@'));
}

namespace {

// "pw", protected for this user; made once, so that the test can tell it from the other rows.
QByteArray protectedHere()
{
    static const QByteArray value = protectPassword(QStringLiteral("pw"));
    return value;
}

} // namespace

// A password written protected that does not decrypt here (a project saved under another account) is
// never sent. Written protected: its mark matches, or, with no mark (an older file) or a stale one (an
// older version saved a new password), it has the protected shape. So a plain password typed by hand
// of 56 or more Base64 letters is refused too and must be typed again; shorter ones are used as they stand.
void FtpSettingsTest::passwordsThatCannotBeRead_data()
{
    const QByteArray foreign = QByteArray(60, 'x').toBase64(); // the form of a protected value
    const QByteArray longPlain = QByteArray("Zq7Rk2Wm9Xb4Tn8Yc1Vh6Lp3Jd5Gs0Fa").repeated(2); // 64 Base64 letters
    const QByteArray stale = protectedValueMark("an earlier value");
    const QByteArray here = protectedHere();
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<bool>("proxy");
    QTest::addColumn<bool>("usable");
    QTest::newRow("plain") << QByteArray("secret") << QByteArray() << false << true;
    QTest::newRow("plain, Base64 but short") << QByteArray("c2VjcmV0") << QByteArray() << false << true;
    QTest::newRow("plain, short, stale mark") << QByteArray("secret") << stale << false << true;
    QTest::newRow("plain, 64 Base64 letters") << longPlain << QByteArray() << false << false;
    QTest::newRow("plain, 64 Base64 letters, stale mark") << longPlain << stale << false << false;
    QTest::newRow("protected elsewhere, marked") << foreign << protectedValueMark(foreign) << false << false;
    QTest::newRow("protected elsewhere, marked, proxy") << foreign << protectedValueMark(foreign) << true << false;
    QTest::newRow("protected elsewhere, older file") << foreign << QByteArray() << false << false;
    QTest::newRow("protected elsewhere, older file, proxy") << foreign << QByteArray() << true << false;
    QTest::newRow("protected elsewhere, stale mark") << foreign << stale << false << false;
    QTest::newRow("protected here, marked") << here << protectedValueMark(here) << false << true;
    QTest::newRow("protected here, older file") << here << QByteArray() << true << true;
    QTest::newRow("protected here, stale mark") << here << stale << false << true;
}

void FtpSettingsTest::passwordsThatCannotBeRead()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, mark);
    QFETCH(bool, proxy);
    QFETCH(bool, usable);
    const QByteArray key = proxy ? "ProxyPassword" : "Password";
    QByteArray file =
        "[FTPSpecific]\r\nUseProxy=" + QByteArray(proxy ? "1" : "0") + "\r\n" + key + "=" + stored + "\r\n";
    if (!mark.isEmpty()) {
        file += key + "Mark=" + mark + "\r\n";
    }
    const ProjectSettings s = StoredFtpSettings(IniDocument::fromBytes(file));
    const QString& read = proxy ? s.FTPProxyPassword : s.FTPPassword;
    QCOMPARE(read, stored == protectedHere() ? QStringLiteral("pw") : QString::fromLatin1(stored));
    QString error;
    QCOMPARE(CheckFtpPasswords(s, &error), usable);
    QVERIFY(usable || error.contains(QStringLiteral("Type the password again")));
}

void FtpSettingsTest::applyFtpSettings_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("proxyPort");
    QTest::addColumn<bool>("useProxy");
    QTest::addColumn<int>("proxyType");
    QTest::addColumn<int>("wantPort");
    QTest::addColumn<int>("wantProxyPort");
    QTest::addColumn<int>("wantKind");
    QTest::newRow("numbers") << "2121"
                             << "3128" << true << 2 << 2121 << 3128 << int(ProxyKind::Site);
    QTest::newRow("port abc -> 21, empty proxy port -> 0") << "abc"
                                                           << "" << true << 5 << 21 << 0 << int(ProxyKind::UserSite);
    QTest::newRow("blanks around numbers") << " 990 "
                                           << " 8021" << true << 0 << 990 << 8021 << int(ProxyKind::HttpProxyWithFtp);
    QTest::newRow("proxy off with fields filled -> none") << "21"
                                                          << "8021" << false << 3 << 21 << 8021 << int(ProxyKind::None);
    QTest::newRow("Open") << "21"
                          << "0" << true << 1 << 21 << 0 << int(ProxyKind::Open);
    QTest::newRow("Transparent") << "21"
                                 << "0" << true << 3 << 21 << 0 << int(ProxyKind::Transparent);
    QTest::newRow("User Pass") << "21"
                               << "0" << true << 4 << 21 << 0 << int(ProxyKind::UserPass);
}

void FtpSettingsTest::applyFtpSettings()
{
    QFETCH(QString, port);
    QFETCH(QString, proxyPort);
    QFETCH(bool, useProxy);
    QFETCH(int, proxyType);
    QFETCH(int, wantPort);
    QFETCH(int, wantProxyPort);
    QFETCH(int, wantKind);
    ProjectSettings s;
    s.FTPHostname = QStringLiteral("ftp.example.test");
    s.FTPPort = port;
    s.FTPUsername = QStringLiteral("user");
    s.FTPPassword = QStringLiteral("pw");
    s.FTPPassive = true;
    s.FTPUseProxy = useProxy;
    s.FTPProxyHostname = QStringLiteral("proxy.example.test");
    s.FTPProxyPort = proxyPort;
    s.FTPProxyUsername = QStringLiteral("puser");
    s.FTPProxyPassword = QStringLiteral("ppw");
    s.FTPProxyType = proxyType;

    FtpClientSettings c;
    c.readTimeoutMs = 1234;
    ApplyFtpSettings(s, c);
    QCOMPARE(c.host, s.FTPHostname);
    QCOMPARE(c.port, wantPort);
    QCOMPARE(c.username, s.FTPUsername);
    QCOMPARE(c.password, s.FTPPassword);
    QCOMPARE(c.passive, true);
    QCOMPARE(int(c.proxyKind), wantKind);
    // Copied whether or not a proxy is used.
    QCOMPARE(c.proxyHost, s.FTPProxyHostname);
    QCOMPARE(c.proxyPort, wantProxyPort);
    QCOMPARE(c.proxyUsername, s.FTPProxyUsername);
    QCOMPARE(c.proxyPassword, s.FTPProxyPassword);
    QCOMPARE(c.readTimeoutMs, 1234);
}

void FtpSettingsTest::unchosenProxyTypeKeepsKind()
{
    ProjectSettings s;
    s.FTPUseProxy = true;
    s.FTPProxyType = -1;
    FtpClientSettings c;
    c.proxyKind = ProxyKind::Open;
    ApplyFtpSettings(s, c);
    QCOMPARE(c.proxyKind, ProxyKind::Open);
}

void FtpSettingsTest::remoteDirectory_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("remote");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("backslashes") << "web\\pages"
                                 << "web/pages";
    QTest::newRow("leading and trailing") << "\\public_html\\"
                                          << "/public_html/";
    QTest::newRow("slashes stay") << "web/pages"
                                  << "web/pages";
}

void FtpSettingsTest::remoteDirectory()
{
    QFETCH(QString, typed);
    QFETCH(QString, remote);
    QCOMPARE(RemoteDirectory(typed), remote);
}

// Success, a failure after the log-in (missing directory: the connection is closed before the
// warning), and a second test that then works.
void FtpSettingsTest::connectionTest()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("web/pages")));
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path()), qPrintable(server.errorString()));

    Project project;
    ProjectSettings& s = project.settings;
    s.FTPHostname = QStringLiteral("127.0.0.1");
    s.FTPPort = QString::number(server.port());
    s.FTPUsername = server.user();
    s.FTPPassword = server.password();
    s.FTPDirectory = QStringLiteral("web\\pages");
    s.FTPUseProxy = false;
    s.FTPProxyHostname = QStringLiteral("127.0.0.1"); // ignored with the proxy off
    s.FTPProxyPort = QStringLiteral("1");
    s.FTPEncryption = 0; // plain FTP: the message is the sentence alone (TLS details follow it otherwise)

    FtpClient client;
    RecordingHost host;
    QVERIFY(testConnection(project, client, host));
    QCOMPARE(host.messages.size(), 1);
    QCOMPARE(host.messages[0].title, QStringLiteral("Connect OK"));
    QCOMPARE(host.messages[0].text, QStringLiteral("The connection has been successfully established."));
    QCOMPARE(host.messages[0].icon, MessageIcon::Information);
    QVERIFY(!client.connected());

    s.FTPDirectory = QStringLiteral("missing");
    QVERIFY(!testConnection(project, client, host));
    QCOMPARE(host.messages.size(), 2);
    QCOMPARE(host.messages[1].title, QStringLiteral("Warning"));
    QCOMPARE(host.messages[1].icon, MessageIcon::Warning);
    const QString prefix =
        QStringLiteral("The connection could not be established due to the following error: \r\n\r\n");
    QVERIFY2(host.messages[1].text.startsWith(prefix + QStringLiteral("FTP server 127.0.0.1:")),
             qPrintable(host.messages[1].text));
    QVERIFY2(host.messages[1].text.contains(QStringLiteral("\"missing\": 550")), qPrintable(host.messages[1].text));
    QVERIFY(!client.connected());

    s.FTPDirectory.clear();
    QVERIFY(testConnection(project, client, host));
    QCOMPARE(host.messages.last().title, QStringLiteral("Connect OK"));

    s.FTPPassword = QStringLiteral("wrong-secret");
    QVERIFY(!testConnection(project, client, host));
    QVERIFY(host.messages.last().text.contains(QStringLiteral("refused the password")));
    QVERIFY(!host.messages.last().text.contains(QStringLiteral("wrong-secret")));

    // An account typed into the host field is refused before anything is sent, and not repeated.
    s.FTPPassword = server.password();
    s.FTPHostname = QStringLiteral("ftp://%1:typed-secret@127.0.0.1:%2").arg(server.user()).arg(server.port());
    QVERIFY(!testConnection(project, client, host));
    const QString refusal = host.messages.last().text;
    QVERIFY2(refusal.contains(QStringLiteral("The FTP host name holds a user name or password")), qPrintable(refusal));
    QVERIFY2(!refusal.contains(QStringLiteral("typed-secret")) && !refusal.contains(server.user()),
             qPrintable(refusal));
}

QTEST_GUILESS_MAIN(FtpSettingsTest)
#include "FtpSettingsTest.moc"
