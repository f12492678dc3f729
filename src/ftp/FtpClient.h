#pragma once

#include "FtpRemoteFiles.h"
#include "FtpTls.h"

#include <QHash>
#include <QString>

class QThread;

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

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
    // When set, receives what a user should know that is no failure (a server that cannot rename).
    std::function<void(const QString& line)> notice;
    FtpEncryption encryption = FtpEncryption::None;
    // The SHA-256 fingerprint (64 hexadecimal digits, any case, colons allowed) of the one certificate
    // accepted although it fails the checks: a server's own certificate that the user chose to trust.
    QString trustedCertificate;
    // When set, every wait on the control connection ends soon after another thread sets the flag, as
    // if its time was up: for a session on a thread of its own that its owner may have to stop.
    const std::atomic<bool>* giveUp = nullptr;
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
    // Puts a local file under remoteName without ever leaving a part of it there (see FtpStoreSafely
    // in FtpRemoteFiles.h); *mode starts as ViaTemporaryName for a new upload and is kept across the
    // files of one upload.
    [[nodiscard]] bool putSafely(const QString& localPath, const QString& remoteName, FtpStoreMode* mode);
    // DELE in the current directory.
    [[nodiscard]] bool remove(const QString& remoteName);
    // The plain files of the current directory and their sizes: MLSD when FEAT lists MLST, else LIST
    // in the Unix or DOS form. Nothing when the server offers neither or lists in a form not understood
    // (errorString() says which; connected() tells whether the connection survived).
    std::optional<QHash<QString, qint64>> listFiles();
    // After a failure: true when trying again later may succeed (the connection was lost or timed out,
    // the data connection broke, a transfer came out short, or a reply 421, 425, 426, 450, 451 or 452);
    // false for a refusal that will not pass (530, 550, 553, a missing directory, an unreadable local
    // file).
    bool failureMayPass() const;
    bool connected() const;
    // Connected, and the server has sent nothing since the last reply (a server that announced it is
    // closing an idle session has).
    bool connectedAndQuiet() const;
    // Takes over other's connection and its state (the last failure included), keeping this client's
    // settings; other is left unconnected. For a session opened ahead on another thread
    // (FtpEarlySession).
    void takeSessionOf(FtpClient& other);
    // Hands the connection's socket to another thread; call on the thread that uses it now.
    void moveToThread(QThread* thread);
    // Closes the control connection (QUIT when possible).
    void disconnect();

    QString errorString() const;
    // What the last connectAndLogin() negotiated (kept after disconnect(), until the next one).
    const FtpSecurity& security() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
