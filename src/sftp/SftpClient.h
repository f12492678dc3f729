#pragma once

#include "SftpClientSettings.h"
#include "SftpHostKey.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

// How a rename went (as the remote folder's RemoteRename, without the case of a server that cannot
// rename: every SFTP server can).
enum class SftpRenameOutcome
{
    Renamed,
    Refused,       // refused for good, on a session that goes on (the target may exist)
    SourceRefused, // the file to rename is missing, on a session that goes on
    Failed         // the session was lost or timed out
};

// The host key the server presented at the last connection, and what was made of it.
struct SftpHostKeyCheck
{
    QString type;        // "ssh-ed25519", ...; empty: no key was seen (the connection failed before)
    QString fingerprint; // "SHA256:..."
    HostKeyVerdict verdict = HostKeyVerdict::Unknown;
    bool trustedByProject = false;
};

// A blocking SFTP client on libssh: one SSH session with one SFTP channel, working in one folder.
// Every failing call returns false (or -1, or nothing) and leaves a message in errorString(); a call
// that lost the session (or waited longer than the read time-out) ends it, and failureMayPass() is
// then true. A client is used by one thread at a time (libssh's rule for a session); clients on
// different threads work at once.
class SftpClient
{
public:
    SftpClient();
    ~SftpClient();
    SftpClient(const SftpClient&) = delete;
    SftpClient& operator=(const SftpClient&) = delete;

    SftpClientSettings& settings();

    // Connects, checks the host key (JudgeHostKey: known_hosts, then the trusted key) and logs in:
    // the key file, then the SSH agent, then the password. On any failure the session is closed.
    [[nodiscard]] bool connectAndLogin();
    // Works in remoteDirectory from now on (relative: to the folder the log-in starts in). A folder
    // that does not exist is reported, never made.
    [[nodiscard]] bool changeDirectory(const QString& remoteDirectory);
    // Creates or replaces a file of the folder with bytes.
    [[nodiscard]] bool putBytes(const QByteArray& bytes, const QString& name);
    // The size stat reports; -1 when the file is missing or on a failure (see connected()). For the file
    // this session has just written, the size the server acknowledged write by write (no round trip).
    qint64 size(const QString& name);
    // With posix-rename@openssh.com when the server offers it (the target replaced in one step),
    // else SFTP's own rename, which OpenSSH refuses onto an existing file.
    SftpRenameOutcome rename(const QString& from, const QString& to);
    [[nodiscard]] bool remove(const QString& name);
    // The plain files of the folder and their sizes.
    std::optional<QHash<QString, qint64>> listFiles();

    // The server offers posix-rename@openssh.com (known once logged in).
    bool renameReplaces() const;
    bool failureMayPass() const;
    bool connected() const;
    // "SFTP server host:port".
    QString peer() const;
    void disconnect();

    QString errorString() const;
    const SftpHostKeyCheck& hostKey() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
