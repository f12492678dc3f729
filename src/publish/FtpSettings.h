#pragma once

#include "FtpClient.h"

#include <QString>

#include <optional>

class IniDocument;
class MessageHost;
class Project;
struct ProjectSettings;

// What a host field holds: a name or address, and maybe a port. Besides a plain name it takes an IPv6
// address in brackets ("[::1]", "[::1]:2121"), "ftp://host" and "ftp://host:port", "sftp://" the same
// way (a path after the host is ignored). A port that is not a number gives -1, which the check before connecting
// refuses.
struct HostField
{
    QString host;
    std::optional<int> port;
    // The text named an account (user@host, ftp://user:password@host): the account is left out of
    // host, and the field must be refused, naming none of it.
    bool heldCredentials = false;
};
HostField ParseHostField(const QString& text);

// Copies a project's FTP settings into the client's settings for the next connection. A port in the
// host field (ParseHostField) wins over the port field. Port texts
// that are not whole numbers give 21 (server) and 0 (proxy); with the proxy switched off the kind is
// none; a proxy type index outside the list leaves the kind as it was. Time-outs are not touched.
void ApplyFtpSettings(const ProjectSettings& settings, FtpClientSettings& client);

// The FTP settings of a project file, read from its FTPSpecific rows without loading the project, as a
// scheduled turn reads them. Unlike loading, the proxy type is taken from the stored value's low byte
// ("258" chooses item 2), as scheduled turns always have read it.
ProjectSettings StoredFtpSettings(const IniDocument& projectFile);

// False with a message asking to type it again when the FTP or proxy password of the settings is a
// protected value that cannot be decrypted for this user (the Undecryptable members): it is never sent.
[[nodiscard]] bool CheckFtpPasswords(const ProjectSettings& settings, QString* error);

// The directory files are put into: FTPDirectory with every backslash turned into "/". Empty means
// the directory the server gives after log-in.
QString RemoteDirectory(const QString& ftpDirectory);

// "Test This Connection" (by SFTP when the project says so, SftpSettings.h, with the client's
// time-outs and log): applies the project's settings, connects, changes into the remote
// directory when one is set, disconnects, and tells the host "Connect OK" (followed by what was
// negotiated, such as "TLS 1.3, certificate verified") or a "Warning" with the client's error.
// Returns true when the connection worked.
bool testConnection(const Project& project, FtpClient& client, MessageHost& host);

// The same, for a person at the window: when the server's certificate fails its checks, asks whether
// to trust it (giving the reason and its SHA-256 fingerprint); on Yes stores the fingerprint in the
// project's TrustedCertificate and tests again. The caller saves nothing: the project is changed.
bool testConnectionOfferingTrust(Project& project, FtpClient& client, MessageHost& host);
