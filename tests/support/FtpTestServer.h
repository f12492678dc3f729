#pragma once

// Real FTP peers on loopback for tests. One object runs one process: a pyftpdlib server
// (tests/support/ftp-servers/ftp_server.py, with optional faults), vsftpd, the scripted proxy
// (tests/support/ftp-servers/ftp_proxy.py) or the real ftp-proxy. Every start picks a free port; the
// destructor always stops the process.
//
//   FtpTestServer server;
//   QVERIFY2(server.startPyftpdlib(root.path()), qPrintable(server.errorString()));
//   client.settings().host = QStringLiteral("127.0.0.1");
//   client.settings().port = server.port();
//   client.settings().username = server.user();  client.settings().password = server.password();
//
// vsftpd needs root (it logs its user in with a log-in service that only it sees, in a mount namespace
// of its own) and ftp-proxy needs root to switch users; when one cannot run, its start fails and
// skipReason() says why, so a test can QSKIP. Nothing is written outside the server's folders and the
// object's own temporary folder: no account, nothing under /etc. Servers that take their ports from a
// configuration file get a block of ports that no other test holds at the same time (PortBlock).

#include "PortBlock.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// TLS for vsftpd (pyftpdlib takes its TLS options as faults: "--tls-cert", "--tls-key", ...).
struct FtpTestTls
{
    QString certificate; // PEM files; no certificate: no TLS
    QString key;
    bool required = false; // log-in and data only encrypted
    bool implicit = false; // TLS from the first byte
};

class FtpTestServer
{
public:
    FtpTestServer();
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    // pyftpdlib serving root to user()/password(). faults are ftp_server.py options, e.g.
    // {"--refuse-stor", "bad*"}, {"--stall-after", "5"}, {"--greeting", "longline"}.
    bool startPyftpdlib(const QString& root, const QStringList& faults = {},
                        const QString& listenHost = QStringLiteral("127.0.0.1"));
    // vsftpd, chrooted to root, which is handed to the system account "daemon" that its files belong
    // to. Its one user, user(), logs in with a password made for this server, password().
    bool startVsftpd(const QString& root, const FtpTestTls& tls = {});
    // The scripted proxy in front of a server on 127.0.0.1:serverPort. convention is one of
    // usersite, site, open, userpass, transparent; target is the host name the client must name.
    bool startScriptedProxy(quint16 serverPort, const QString& convention, const QString& target,
                            const QString& proxyUser = QString(), const QString& proxyPassword = QString());
    // The real ftp-proxy in front of 127.0.0.1:serverPort. magicUser: the destination comes from
    // "USER user@host:port" (the User Site convention); otherwise every session goes to serverPort.
    bool startFtpProxy(quint16 serverPort, bool magicUser);

    // A relay on loopback to 127.0.0.1:serverPort that records every byte of every connection in both
    // directions (relayRecording()), to show what crossed the wire.
    bool startRelay(quint16 serverPort);

    void stop();
    quint16 port() const { return m_port; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString errorString() const { return m_error; }
    // Why a peer that this machine lacks could not run (empty when it ran or failed otherwise).
    QString skipReason() const { return m_skipReason; }
    // Lines the scripted proxy received, in order.
    QStringList proxyLog() const;
    QByteArray relayRecording() const;

private:
    bool startScript(const QString& script, const QStringList& arguments);
    bool startDaemon(const QString& program, const std::function<QStringList()>& configure, bool implicitTls = false);
    bool startAndWaitForPort(const QString& program, const QStringList& arguments, bool implicitTls, bool* portTaken);
    bool writeVsftpdLogin();
    bool fail(const QString& message);

    std::unique_ptr<QProcess> m_process;
    QTemporaryDir m_workDir;
    PortBlock m_ports; // held while a server configured with port numbers runs
    quint16 m_port = 0;
    QString m_user = QStringLiteral("tester");
    QString m_password = QStringLiteral("secret");
    QString m_error;
    QString m_skipReason;
};

// True when the conversation holds `stores` STORs, none sent again on its own (as after a server
// refused one sent with its port request), and in passive mode each after the first went in the same
// write as its PASV or EPSV (logged right before it, no reply between). The first goes alone: no port
// request was accepted on the connection yet.
bool StoresWentWithTheirPorts(const QStringList& conversation, bool passive, int stores);
