// The FTP client's TLS against real servers on loopback (pyftpdlib's TLS handler and vsftpd), with
// certificates made by openssl when the test starts.

#include "FtpClient.h"
#include "FtpTestServer.h"
#include "TestCertificates.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

QByteArray pageBytes(int size, char seed)
{
    QByteArray content;
    content.reserve(size);
    for (int i = 0; content.size() < size; ++i) {
        content += "<p>" + QByteArray(1, seed) + QByteArray::number(i) + "</p>\r\n";
    }
    content.truncate(size);
    return content;
}

void pointAt(FtpClient& client, const FtpTestServer& server, FtpEncryption encryption,
             const QString& host = QStringLiteral("127.0.0.1"))
{
    FtpClientSettings& s = client.settings();
    s.host = host;
    s.port = server.port();
    s.username = server.user();
    s.password = server.password();
    s.proxyKind = ProxyKind::None;
    s.encryption = encryption;
    s.trustedCertificate.clear();
    s.readTimeoutMs = 10000;
    s.connectTimeoutMs = 5000;
}

QStringList pyftpdlibTls(const TestCertificates& certificates, const QString& name, bool required = false)
{
    QStringList options{QStringLiteral("--tls-cert"), certificates.certificate(name), QStringLiteral("--tls-key"),
                        certificates.key(name)};
    if (required) {
        options << QStringLiteral("--tls-required");
    }
    return options;
}

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// After a start that failed: skips the test where this machine cannot run the peer, fails it
// otherwise. QSKIP and QFAIL return only from here, so the caller returns next.
void skipOrFail(const FtpTestServer& peer)
{
    if (!peer.skipReason().isEmpty()) {
        QSKIP(qPrintable(peer.skipReason()));
    }
    QFAIL(qPrintable(peer.errorString()));
}

} // namespace

class FtpTlsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void certificateChecks_data();
    void certificateChecks();
    void anotherCertificateUnderATrustedNameIsRefused();
    void serverWithoutTls_data();
    void serverWithoutTls();
    void passwordNeverCrossesInClearText();
    void handshakeFaults_data();
    void handshakeFaults();
    void hopelessTlsIsFinal_data();
    void hopelessTlsIsFinal();
    void uploadsOverTls_data();
    void uploadsOverTls();
    void vsftpdRefusedWithoutTls();
    void listsOverTls_data();
    void listsOverTls();
    void proxyThatRefusesAuth_data();
    void proxyThatRefusesAuth();

private:
    void uploadPagesAndCheck(FtpClient& client, const QString& root);
    bool startTlsVsftpd(FtpTestServer& peer, const QString& root, bool implicit);
    TestCertificates m_certificates;
    QTemporaryDir m_local;
};

void FtpTlsTest::initTestCase()
{
    QVERIFY2(m_certificates.make(), qPrintable(m_certificates.errorString()));
    m_certificates.trustAuthority();
}

// vsftpd serving root with the trusted certificate and TLS required. When it cannot start, the test
// is skipped or failed (skipOrFail) and the caller returns.
bool FtpTlsTest::startTlsVsftpd(FtpTestServer& peer, const QString& root, bool implicit)
{
    const FtpTestTls tls{m_certificates.certificate(QStringLiteral("verified")),
                         m_certificates.key(QStringLiteral("verified")), true, implicit};
    if (peer.startVsftpd(root, tls)) {
        return true;
    }
    skipOrFail(peer);
    return false;
}

// Each certificate against the checks, then (when refused) trusted by its fingerprint as a person
// would type it: with colons, in lower case.
void FtpTlsTest::certificateChecks_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("refusal"); // empty: verified

    QTest::newRow("from the trusted authority") << "verified"
                                                << "127.0.0.1"
                                                << "";
    QTest::newRow("by host name") << "verified"
                                  << "localhost"
                                  << "";
    QTest::newRow("self-signed") << "selfsigned"
                                 << "127.0.0.1"
                                 << "self-signed";
    QTest::newRow("wrong host name") << "wronghost"
                                     << "127.0.0.1"
                                     << "host name";
    QTest::newRow("expired") << "expired"
                             << "127.0.0.1"
                             << "expired";
}

void FtpTlsTest::certificateChecks()
{
    QFETCH(QString, certificate);
    QFETCH(QString, host);
    QFETCH(QString, refusal);
    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path(), pyftpdlibTls(m_certificates, certificate)),
             qPrintable(server.errorString()));
    FtpClient client;
    pointAt(client, server, FtpEncryption::Required, host);
    const QString fingerprint = m_certificates.fingerprint(certificate);

    if (refusal.isEmpty()) {
        QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
        QVERIFY(client.security().encrypted);
        QVERIFY2(client.security().description().endsWith(QStringLiteral(", certificate verified")),
                 qPrintable(client.security().description()));
        QVERIFY(client.security().description().startsWith(QStringLiteral("TLS 1.")));
        QCOMPARE(client.security().fingerprint, fingerprint);
        client.disconnect();
        return;
    }

    QVERIFY(!client.connectAndLogin());
    const QString error = client.errorString();
    QVERIFY2(error.contains(QStringLiteral("is not trusted")) && error.contains(refusal, Qt::CaseInsensitive),
             qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("SHA-256 fingerprint is ") + FingerprintForPeople(fingerprint)),
             qPrintable(error));
    QCOMPARE(client.security().fingerprint, fingerprint);
    QVERIFY(!client.security().refusedReason.isEmpty());
    QVERIFY(!client.connected());

    client.settings().trustedCertificate = FingerprintForPeople(fingerprint).toLower();
    QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
    QVERIFY(client.security().trustedByFingerprint);
    QVERIFY(client.security().description().endsWith(QStringLiteral(", certificate trusted for this project")));
    const QString page = m_local.filePath(QStringLiteral("trusted.html"));
    writeFile(page, pageBytes(5000, 't'));
    QVERIFY2(client.putFile(page, QStringLiteral("trusted.html")), qPrintable(client.errorString()));
    QCOMPARE(readFile(root.filePath(QStringLiteral("trusted.html"))), pageBytes(5000, 't'));
    client.disconnect();
}

// The server's certificate was replaced by another self-signed one with the same name: the project's
// trusted fingerprint no longer matches, and the message gives both.
void FtpTlsTest::anotherCertificateUnderATrustedNameIsRefused()
{
    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path(), pyftpdlibTls(m_certificates, QStringLiteral("selfsigned2"))),
             qPrintable(server.errorString()));
    FtpClient client;
    pointAt(client, server, FtpEncryption::IfOffered);
    client.settings().trustedCertificate = m_certificates.fingerprint(QStringLiteral("selfsigned"));
    QVERIFY(!client.connectAndLogin());
    const QString error = client.errorString();
    QVERIFY2(error.contains(FingerprintForPeople(m_certificates.fingerprint(QStringLiteral("selfsigned2")))),
             qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("trusted for this project has the fingerprint ") +
                            FingerprintForPeople(m_certificates.fingerprint(QStringLiteral("selfsigned")))),
             qPrintable(error));
}

// A server without AUTH (pyftpdlib's plain handler answers it 500) under each setting. What the
// server received is read from its command log.
void FtpTlsTest::serverWithoutTls_data()
{
    QTest::addColumn<int>("encryption");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<QString>("commandsBeforeUser"); // what the server got before USER, or all it got
    QTest::addColumn<QString>("message");

    QTest::newRow("no encryption") << int(FtpEncryption::None) << true << ""
                                   << "";
    QTest::newRow("TLS if offered") << int(FtpEncryption::IfOffered) << true << "AUTH TLS"
                                    << "";
    QTest::newRow("require TLS") << int(FtpEncryption::Required) << false << "AUTH TLS"
                                 << "does not offer encryption";
    QTest::newRow("implicit TLS") << int(FtpEncryption::Implicit) << false << ""
                                  << "Could not encrypt the connection";
}

void FtpTlsTest::serverWithoutTls()
{
    QFETCH(int, encryption);
    QFETCH(bool, connects);
    QFETCH(QString, commandsBeforeUser);
    QFETCH(QString, message);
    QTemporaryDir root;
    QTemporaryDir logDir;
    const QString commandLog = logDir.filePath(QStringLiteral("commands.log"));
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path(), {QStringLiteral("--command-log"), commandLog}),
             qPrintable(server.errorString()));
    FtpClient client;
    pointAt(client, server, FtpEncryption(encryption));
    client.settings().readTimeoutMs = 3000;
    QStringList conversation;
    client.settings().conversationLog = [&](const QString& line) { conversation.append(line); };

    QCOMPARE(client.connectAndLogin(), connects);
    QStringList received = readLines(commandLog);
    // A TLS greeting sent to a plain server is no command: the server logs it as a line of its own when
    // its random bytes happen to hold a line end.
    received.removeIf([](const QString& line) {
        return std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() >= 0x7f; });
    });
    const qsizetype user = received.indexOf(QStringLiteral("USER ") + server.user());
    QCOMPARE(received.mid(0, user < 0 ? received.size() : user).join(QLatin1Char('|')), commandsBeforeUser);
    QCOMPARE(user >= 0, connects);
    if (connects) {
        QVERIFY(!client.security().encrypted);
        const bool asked = FtpEncryption(encryption) == FtpEncryption::IfOffered;
        QCOMPARE(client.security().sentInClear, asked);
        QCOMPARE(conversation.contains(QStringLiteral("* ") + ClearTextNotice()), asked);
        client.disconnect();
    } else {
        QVERIFY2(client.errorString().contains(message), qPrintable(client.errorString()));
        QVERIFY(!client.connected());
    }
}

// With TLS required, a relay between client and server records the control connection: neither the
// password nor the user name is ever in it, and the page stored over the data connection (which does
// not pass the relay) arrives whole.
void FtpTlsTest::passwordNeverCrossesInClearText()
{
    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path(), pyftpdlibTls(m_certificates, QStringLiteral("verified"), true)),
             qPrintable(server.errorString()));
    FtpTestServer relay;
    QVERIFY2(relay.startRelay(server.port()), qPrintable(relay.errorString()));
    FtpClient client;
    pointAt(client, server, FtpEncryption::Required);
    client.settings().port = relay.port();
    QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
    const QString page = m_local.filePath(QStringLiteral("relayed.html"));
    writeFile(page, pageBytes(20000, 'r'));
    QVERIFY2(client.putFile(page, QStringLiteral("relayed.html")), qPrintable(client.errorString()));
    client.disconnect();

    const QByteArray wire = relay.relayRecording();
    QVERIFY2(wire.contains("AUTH TLS\r\n"), wire.left(200).constData());
    QVERIFY(!wire.contains(server.password().toUtf8()));
    QVERIFY(!wire.contains(server.user().toUtf8()));
    QVERIFY(!wire.contains("STOR"));
    QCOMPARE(readFile(root.filePath(QStringLiteral("relayed.html"))), pageBytes(20000, 'r'));
}

// The server accepts AUTH TLS, then drops the connection, never answers the handshake, or sends more
// in clear text: the client fails with a message, within the read time-out, and is not connected.
void FtpTlsTest::handshakeFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("closes during the handshake") << "close"
                                                 << "Could not encrypt the connection to FTP server";
    QTest::newRow("stalls the handshake") << "stall"
                                          << "Could not encrypt the connection to FTP server";
    // Bytes behind the 234 came unencrypted: whoever sent them could be anyone on the way.
    QTest::newRow("clear text behind the 234") << "inject"
                                               << "sent unencrypted data after agreeing to encrypt";
}

void FtpTlsTest::handshakeFaults()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path(), pyftpdlibTls(m_certificates, QStringLiteral("verified")) +
                                                    QStringList{QStringLiteral("--auth-fault"), fault}),
             qPrintable(server.errorString()));
    FtpClient client;
    pointAt(client, server, FtpEncryption::IfOffered);
    client.settings().readTimeoutMs = 2000;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!client.connectAndLogin());
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(client.errorString().contains(message), qPrintable(client.errorString()));
    QVERIFY(!client.connected());
    QVERIFY(!client.security().sentInClear); // a failed handshake never falls back to clear text
}

// A TLS handshake that fails, or a greeting that never comes because the port waits for TLS, would fail
// the same way on every try: the failure is final, and no upload tries again.
void FtpTlsTest::hopelessTlsIsFinal_data()
{
    QTest::addColumn<bool>("tlsServer");
    QTest::addColumn<QStringList>("serverOptions");
    QTest::addColumn<int>("encryption");
    QTest::addColumn<QString>("message");
    QTest::newRow("implicit TLS against a plain server")
        << false << QStringList() << int(FtpEncryption::Implicit) << "Could not encrypt the connection";
    QTest::newRow("if offered against an implicit-TLS port")
        << true << QStringList{QStringLiteral("--implicit-tls")} << int(FtpEncryption::IfOffered) << "implicit TLS";
    QTest::newRow("handshake never answered")
        << true << QStringList{QStringLiteral("--auth-fault"), QStringLiteral("stall")} << int(FtpEncryption::Required)
        << "no answer within";
}

void FtpTlsTest::hopelessTlsIsFinal()
{
    QFETCH(bool, tlsServer);
    QFETCH(QStringList, serverOptions);
    QFETCH(int, encryption);
    QFETCH(QString, message);
    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(
                 root.path(), (tlsServer ? pyftpdlibTls(m_certificates, QStringLiteral("verified")) : QStringList()) +
                                  serverOptions),
             qPrintable(server.errorString()));
    FtpClient client;
    pointAt(client, server, FtpEncryption(encryption));
    client.settings().readTimeoutMs = 1000;
    QVERIFY(!client.connectAndLogin());
    QVERIFY2(client.errorString().contains(message), qPrintable(client.errorString()));
    QVERIFY2(!client.failureMayPass(), qPrintable(client.errorString()));
}

// Pages over TLS in both modes, small and large, replacing one: pyftpdlib and vsftpd (which insists
// that every data connection resumes the control connection's TLS session), explicit and implicit,
// IPv4 and IPv6.
void FtpTlsTest::uploadsOverTls_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("encryption");
    QTest::addColumn<bool>("passive");
    QTest::addColumn<QString>("host");

    for (const bool passive : {true, false}) {
        const char* mode = passive ? "passive" : "active";
        QTest::addRow("pyftpdlib, %s", mode) << "pyftpdlib" << int(FtpEncryption::Required) << passive << "127.0.0.1";
        QTest::addRow("pyftpdlib IPv6, %s", mode) << "pyftpdlib" << int(FtpEncryption::Required) << passive << "::1";
        QTest::addRow("pyftpdlib implicit, %s", mode)
            << "pyftpdlib" << int(FtpEncryption::Implicit) << passive << "127.0.0.1";
        QTest::addRow("vsftpd, %s", mode) << "vsftpd" << int(FtpEncryption::IfOffered) << passive << "127.0.0.1";
        QTest::addRow("vsftpd implicit, %s", mode)
            << "vsftpd" << int(FtpEncryption::Implicit) << passive << "127.0.0.1";
    }
}

void FtpTlsTest::uploadsOverTls()
{
    QFETCH(QString, server);
    QFETCH(int, encryption);
    QFETCH(bool, passive);
    QFETCH(QString, host);
    const bool implicit = FtpEncryption(encryption) == FtpEncryption::Implicit;
    QTemporaryDir root;
    FtpTestServer peer;
    if (server == QLatin1String("vsftpd")) {
        if (!startTlsVsftpd(peer, root.path(), implicit)) {
            return;
        }
    } else {
        QStringList options = pyftpdlibTls(m_certificates, QStringLiteral("verified"), true);
        if (implicit) {
            options << QStringLiteral("--implicit-tls");
        }
        QVERIFY2(peer.startPyftpdlib(root.path(), options, host), qPrintable(peer.errorString()));
    }
    FtpClient client;
    pointAt(client, peer, FtpEncryption(encryption), host);
    client.settings().passive = passive;
    QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
    QVERIFY(client.security().encrypted);
    uploadPagesAndCheck(client, root.path());
    client.disconnect();
}

void FtpTlsTest::uploadPagesAndCheck(FtpClient& client, const QString& root)
{
    const QString small = m_local.filePath(QStringLiteral("small.html"));
    const QString large = m_local.filePath(QStringLiteral("large.html"));
    writeFile(small, pageBytes(5000, 's'));
    writeFile(large, pageBytes(2 * 1024 * 1024 + 3, 'l'));
    QStringList conversation;
    client.settings().conversationLog = [&conversation](const QString& line) { conversation.append(line); };
    for (int n = 0; n < 3; ++n) {
        QVERIFY2(client.putFile(small, QStringLiteral("page%1.html").arg(n)), qPrintable(client.errorString()));
    }
    client.settings().conversationLog = nullptr;
    QVERIFY2(StoresWentWithTheirPorts(conversation, client.settings().passive, 3),
             qPrintable(conversation.join(u'\n')));
    QVERIFY2(client.putFile(large, QStringLiteral("page0.html")), qPrintable(client.errorString()));
    QCOMPARE(readFile(QDir(root).filePath(QStringLiteral("page0.html"))), pageBytes(2 * 1024 * 1024 + 3, 'l'));
    QCOMPARE(readFile(QDir(root).filePath(QStringLiteral("page2.html"))), pageBytes(5000, 's'));
    QCOMPARE(client.size(QStringLiteral("page1.html")), qint64(5000));
    // A rename carries the next transfer's passive port request: the transfer after it takes that
    // port, and any other command first passes over its reply.
    QCOMPARE(client.rename(QStringLiteral("page1.html"), QStringLiteral("page3.html")), FtpRenameOutcome::Renamed);
    QVERIFY2(client.putFile(small, QStringLiteral("page4.html")), qPrintable(client.errorString()));
    QCOMPARE(client.rename(QStringLiteral("page4.html"), QStringLiteral("page5.html")), FtpRenameOutcome::Renamed);
    QCOMPARE(client.size(QStringLiteral("page5.html")), qint64(5000));
    QVERIFY2(client.putFile(large, QStringLiteral("page6.html")), qPrintable(client.errorString()));
    QCOMPARE(readFile(QDir(root).filePath(QStringLiteral("page6.html"))), pageBytes(2 * 1024 * 1024 + 3, 'l'));
    QVERIFY(client.connected());
}

// vsftpd set to require TLS refuses a client without it, the way hosting providers' servers do.
void FtpTlsTest::vsftpdRefusedWithoutTls()
{
    QTemporaryDir root;
    FtpTestServer server;
    if (!startTlsVsftpd(server, root.path(), false)) {
        return;
    }
    FtpClient client;
    pointAt(client, server, FtpEncryption::None);
    QVERIFY(!client.connectAndLogin());
    QVERIFY2(client.errorString().contains(QStringLiteral("530")) ||
                 client.errorString().contains(QStringLiteral("550")),
             qPrintable(client.errorString()));
}

// A listing over TLS ends as soon as the server has sent it, empty folder or not: vsftpd waits for
// the client to end the encrypted data connection before it confirms the listing, so a client that
// waits for the server to close first would stall until its read time-out. The short time-out makes
// such a stall a failure here rather than a slow test.
void FtpTlsTest::listsOverTls_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("encryption");
    QTest::addColumn<bool>("passive");
    QTest::addColumn<int>("pages");

    for (const bool passive : {true, false}) {
        const char* mode = passive ? "passive" : "active";
        for (const int pages : {0, 3}) {
            QTest::addRow("vsftpd, %s, %d pages", mode, pages)
                << "vsftpd" << int(FtpEncryption::Required) << passive << pages;
            QTest::addRow("pyftpdlib, %s, %d pages", mode, pages)
                << "pyftpdlib" << int(FtpEncryption::Required) << passive << pages;
        }
        QTest::addRow("vsftpd implicit, %s", mode) << "vsftpd" << int(FtpEncryption::Implicit) << passive << 2;
    }
}

void FtpTlsTest::listsOverTls()
{
    QFETCH(QString, server);
    QFETCH(int, encryption);
    QFETCH(bool, passive);
    QFETCH(int, pages);
    const bool implicit = FtpEncryption(encryption) == FtpEncryption::Implicit;
    QTemporaryDir root;
    for (int n = 0; n < pages; ++n) {
        writeFile(QDir(root.path()).filePath(QStringLiteral("page%1.html").arg(n)), pageBytes(1000 + n, 'p'));
    }
    FtpTestServer peer;
    if (server == QLatin1String("vsftpd")) {
        if (!startTlsVsftpd(peer, root.path(), implicit)) {
            return;
        }
    } else {
        QVERIFY2(peer.startPyftpdlib(root.path(), pyftpdlibTls(m_certificates, QStringLiteral("verified"), true)),
                 qPrintable(peer.errorString()));
    }
    FtpClient client;
    pointAt(client, peer, FtpEncryption(encryption));
    client.settings().passive = passive;
    client.settings().readTimeoutMs = 3000;
    QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
    const auto before = client.listFiles();
    QVERIFY2(before.has_value(), qPrintable(client.errorString()));
    QCOMPARE(before->size(), pages);
    for (int n = 0; n < pages; ++n) {
        QCOMPARE(before->value(QStringLiteral("page%1.html").arg(n), -1), qint64(1000 + n));
    }
    // The session goes on: a store, then a listing that shows it.
    const QString added = m_local.filePath(QStringLiteral("added.html"));
    writeFile(added, pageBytes(777, 'a'));
    QVERIFY2(client.putFile(added, QStringLiteral("added.html")), qPrintable(client.errorString()));
    const auto after = client.listFiles();
    QVERIFY2(after.has_value(), qPrintable(client.errorString()));
    QCOMPARE(after->size(), pages + 1);
    QCOMPARE(after->value(QStringLiteral("added.html"), -1), qint64(777));
    client.disconnect();
}

// The real ftp-proxy in front of a TLS server answers AUTH itself (500): "if offered" goes on in
// clear text through the proxy and says so; "require" stops before the user name.
void FtpTlsTest::proxyThatRefusesAuth_data()
{
    QTest::addColumn<int>("encryption");
    QTest::newRow("TLS if offered") << int(FtpEncryption::IfOffered);
    QTest::newRow("require TLS") << int(FtpEncryption::Required);
}

void FtpTlsTest::proxyThatRefusesAuth()
{
    QFETCH(int, encryption);
    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path(), pyftpdlibTls(m_certificates, QStringLiteral("verified"))),
             qPrintable(server.errorString()));
    FtpTestServer proxy;
    if (!proxy.startFtpProxy(server.port(), false)) {
        skipOrFail(proxy);
        return;
    }
    FtpClient client;
    pointAt(client, server, FtpEncryption(encryption));
    client.settings().passive = true;
    client.settings().proxyKind = ProxyKind::Transparent;
    client.settings().proxyHost = QStringLiteral("127.0.0.1");
    client.settings().proxyPort = proxy.port();
    if (FtpEncryption(encryption) == FtpEncryption::Required) {
        QVERIFY(!client.connectAndLogin());
        QVERIFY2(client.errorString().startsWith(QStringLiteral("FTP proxy 127.0.0.1:")) &&
                     client.errorString().contains(QStringLiteral("does not offer encryption")),
                 qPrintable(client.errorString()));
        return;
    }
    QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
    QVERIFY(client.security().sentInClear);
    const QString page = m_local.filePath(QStringLiteral("proxied.html"));
    writeFile(page, pageBytes(5000, 'p'));
    QVERIFY2(client.putFile(page, QStringLiteral("proxied.html")), qPrintable(client.errorString()));
    client.disconnect();
}

QTEST_GUILESS_MAIN(FtpTlsTest)
#include "FtpTlsTest.moc"
