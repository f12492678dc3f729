#pragma once

#include "FtpClientSettings.h"
#include "FtpRemoteFiles.h"
#include "FtpTls.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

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
    // STOR of bytes, or of a local file, under a remote name in the current directory.
    [[nodiscard]] bool putBytes(const QByteArray& bytes, const QString& remoteName);
    [[nodiscard]] bool putFile(const QString& localPath, const QString& remoteName);
    // SIZE; the size on 213, else -1 (also when the connection was lost: see connected()).
    qint64 size(const QString& remoteName);
    // RNFR and RNTO in the current directory (FtpRename in FtpRemoteFiles.h).
    FtpRenameOutcome rename(const QString& from, const QString& to);
    // False once this server was seen to read only the first command of a write.
    bool sendsCommandsTogether() const;
    // SIZE of each name, all in one write (one at a time when this server reads one command a write):
    // the replies come in order, so K sizes cost one round trip. -1 as size() gives it.
    std::vector<qint64> sizes(const QStringList& remoteNames);
    // RNFR+RNTO of each pair, all pairs in one write (one pair at a time when this server reads one
    // command a write); each outcome as rename() gives it, and the next transfer's port asked for along.
    std::vector<FtpRenameOutcome> renames(const QList<QPair<QString, QString>>& fromTo);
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
    // True while the session can take commands. A server that hung up has ended it, and so has one that
    // said something unasked since its last reply (an idle session's "421 closing"): that connection
    // is dropped here, so that the next command does not read the old reply.
    bool connected();
    // The server's name as messages give it ("FTP server host:port", or the proxy it goes through).
    QString peer() const;
    // Closes the control connection (QUIT when possible).
    void disconnect();

    QString errorString() const;
    // What the last connectAndLogin() negotiated (kept after disconnect(), until the next one).
    const FtpSecurity& security() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
