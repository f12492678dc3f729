#pragma once

#include "FtpTls.h"

#include <QString>
#include <QStringList>

#include <functional>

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
    // The host field named an account as well (user:password@host): refused before connecting, by a
    // message that repeats none of it.
    bool hostHeldCredentials = false;
    QString username;
    QString password;
    bool passive = false; // PASV (EPSV on IPv6), else PORT (EPRT on IPv6)
    ProxyKind proxyKind = ProxyKind::None;
    QString proxyHost;
    bool proxyHostHeldCredentials = false; // as hostHeldCredentials
    int proxyPort = 0;
    QString proxyUsername;
    QString proxyPassword;
    int connectTimeoutMs = 30000; // 0 or less: no limit
    int readTimeoutMs = 60000;    // a reply, a data write or the server's data connection; 0 or less: no limit
    // A whole listing, however it trickles in: a folder of 100,000 pages comes in a few seconds even on a
    // slow line. 0 or less: no limit.
    int listingTimeLimitMs = 120000;
    // When set, receives the conversation on the control connection line by line: "> " and each
    // command sent (the argument of PASS as "****"), "< " and each reply received (a reply of several lines as one).
    // For
    // `--verbose` and the log of a scheduled run.
    std::function<void(const QString& line)> conversationLog;
    // When set, receives what a user should know of the protocol that is no failure (a peer that reads
    // only the first of two commands sent together). Publishing tells its own notices through its log.
    std::function<void(const QString& line)> notice;
    FtpEncryption encryption = FtpEncryption::None;
    // The SHA-256 fingerprint (64 hexadecimal digits, any case, colons allowed) of the one certificate
    // accepted although it fails the checks: a server's own certificate that the user chose to trust.
    QString trustedCertificate;
    // trustedCertificate was just given by the person (to be trusted if it matches), not stored with the
    // project: a refusal then says so rather than speak of a certificate the project trusts.
    bool trustedCertificateJustGiven = false;
    // PEM files of certificate authorities trusted besides the system's.
    QStringList certificateAuthorityFiles;
};
