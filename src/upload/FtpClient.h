#pragma once

#include "FtpTls.h"

#include <QString>

#include <functional>
#include <memory>

// Kinds of FTP proxy, in the order of the "Type of proxy:" list (index + 1; None is 0).
enum class ProxyKind
{
    None,
    HttpProxyWithFtp,
    Open,
    Site,
    Transparent,
    UserPass,
    UserSite
};

// What the client needs for the next connection.
struct FtpClientSettings
{
    QString host;
    int port = 21;
    QString username;
    QString password;
    bool passive = false; // PASV (EPSV on IPv6), else PORT (EPRT on IPv6)
    ProxyKind proxyKind = ProxyKind::None;
    QString proxyHost;
    int proxyPort = 0;
    QString proxyUsername;
    QString proxyPassword;
    int connectTimeoutMs = 30000; // 0 or less: no limit
    int readTimeoutMs = 60000;    // a reply, a data write or the server's data connection; 0 or less: no limit
    // When set, receives the conversation on the control connection line by line: "> " and each
    // command sent (the argument of PASS as "****"), "< " and each reply received (a reply of several lines as one). For
    // `--verbose` and the log of a scheduled run.
    std::function<void(const QString& line)> conversationLog;
    FtpEncryption encryption = FtpEncryption::None;
    // The SHA-256 fingerprint (64 hexadecimal digits, any case, colons allowed) of the one certificate
    // accepted although it fails the checks: a server's own certificate that the user chose to trust.
    QString trustedCertificate;
};

// A blocking FTP client: one control connection at a time, binary transfers, the proxy log-in
// conventions. Every failing call returns false and leaves a message in errorString().
class FtpClient
{
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    FtpClientSettings& settings();

    // Connects, logs in (through the proxy kind), sends TYPE I and SYST. Fails with "Already
    // connected." when connected; on any failure the connection is closed again.
    [[nodiscard]] bool connectAndLogin();
    // CWD; 200 or 250 accepted.
    [[nodiscard]] bool changeDirectory(const QString& remoteDirectory);
    // STOR of a local file under a remote name in the current directory.
    [[nodiscard]] bool put(const QString& localPath, const QString& remoteName);
    // SIZE; the size on 213, else -1.
    qint64 size(const QString& remoteName);
    bool connected() const;
    // Closes the control connection (QUIT when possible).
    void disconnect();

    QString errorString() const;
    // What the last connectAndLogin() negotiated (kept after disconnect(), until the next one).
    const FtpSecurity& security() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
