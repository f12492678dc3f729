#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the SFTP client needs for the next connection.
struct SftpClientSettings
{
    QString host;
    int port = 22;
    QString username;
    QString password; // tried last; empty: not tried
    // A private key file (OpenSSH, PEM or PKCS#8), tried first; empty: none.
    QString privateKeyFile;
    // The key file's passphrase; empty: the file is tried without one, then askPassphrase is asked.
    QString passphrase;
    // When set, asked for the passphrase of a key file that needs one; nothing: nobody can answer (a
    // scheduled run), and the log-in goes on without the key.
    std::function<std::optional<QString>(const QString& keyFile)> askPassphrase;
    // The SSH agent at SSH_AUTH_SOCK is asked for its keys (after the key file, before the password).
    bool useAgent = true;
    // The user's known_hosts file (OpenSSH's form, hashed names too); empty: none is read.
    QString knownHostsFile;
    // The one host key trusted by this project: OpenSSH's "SHA256:" and unpadded base64.
    QString trustedHostKey;
    int connectTimeoutMs = 30000; // the TCP connection, the key exchange and the log-in; 0 or less: no limit
    int readTimeoutMs = 60000;    // each answer of the server once logged in; 0 or less: no limit
    // When set, receives every SFTP operation ("> write NAME (N bytes)") and what the server said
    // ("< ..."), never a password or passphrase. For --verbose and the log of a scheduled run.
    std::function<void(const QString& line)> conversationLog;
};
