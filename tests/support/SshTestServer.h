#pragma once

// Real SSH peers on loopback for SFTP tests: OpenSSH's sshd with a private configuration, and an
// asyncssh SFTP server (ssh-servers/sftp_server.py) for what sshd cannot do without an account or on
// purpose (password log-ins, faults). One object runs one process, always stopped by the destructor.
//
// sshd serves the user the tests run as, by key only (keys made at start in the object's temporary
// folder, listed in an AuthorizedKeysFile there), with ForceCommand internal-sftp. It must run as root
// and needs /run/sshd: it runs in a mount namespace of its own with a private /run, so nothing outside
// the temporary folder changes; when that is not possible, start fails and skipReason() says why.
//
//   SshTestServer server;
//   if (!server.startSshd()) QSKIP(...) or QFAIL(...);
//   client.settings().port = server.port(); client.settings().privateKeyFile = server.userKey();

#include "PortBlock.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class SshTestServer
{
public:
    SshTestServer();
    ~SshTestServer();
    SshTestServer(const SshTestServer&) = delete;
    SshTestServer& operator=(const SshTestServer&) = delete;

    bool startSshd();
    // asyncssh serving root as "/" to user()/password(); faults are sftp_server.py options. hostKey:
    // the private host key file (empty: a new one, hostKey()).
    bool startAsyncssh(const QString& root, const QStringList& faults = {}, const QString& hostKey = QString());
    void stop();

    quint16 port() const { return m_port; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    // The server's private host key file and its fingerprint ("SHA256:...").
    QString hostKey() const { return m_hostKey; }
    QString hostKeyFingerprint() const { return m_hostKeyFingerprint; }
    // A known_hosts line naming this server ("[127.0.0.1]:PORT TYPE KEY"); hashed: as ssh-keygen -H
    // writes it.
    QByteArray knownHostsLine(bool hashed = false) const;
    // The user's keys for sshd: one without a passphrase, one with passphrase().
    QString userKey() const { return m_workDir.filePath(QStringLiteral("user_key")); }
    QString userKeyWithPassphrase() const { return m_workDir.filePath(QStringLiteral("user_key_locked")); }
    static QString passphrase() { return QStringLiteral("open sesame"); }
    // A fresh host key in the object's folder (for "another key under the same name").
    QString makeHostKey(const QString& name, QString* fingerprint) const;

    // What sshd logged so far (its log-ins: "Accepted publickey for USER from ..."); empty for asyncssh.
    QByteArray sshdLog() const;

    QString errorString() const { return m_error; }
    QString skipReason() const { return m_skipReason; }

private:
    bool fail(const QString& message);
    bool makeKeys();
    bool launchSshd(bool* portTaken);

    QTemporaryDir m_workDir;
    std::unique_ptr<QProcess> m_process;
    PortBlock m_ports;
    quint16 m_port = 0;
    QString m_user;
    QString m_password;
    QString m_hostKey;
    QString m_hostKeyFingerprint;
    bool m_keysMade = false;
    QString m_error;
    QString m_skipReason;
};

// An ssh-agent of the test's own, holding one key; SSH_AUTH_SOCK points at it while the object lives
// (and is restored after). Stopped by the destructor.
class TestSshAgent
{
public:
    TestSshAgent();
    ~TestSshAgent();
    TestSshAgent(const TestSshAgent&) = delete;
    TestSshAgent& operator=(const TestSshAgent&) = delete;

    bool start(const QString& keyFile);
    QString errorString() const { return m_error; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_previousSocket;
    bool m_hadSocket = false;
    QString m_error;
};
