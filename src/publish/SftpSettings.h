#pragma once

#include "FtpClientSettings.h"
#include "SftpClient.h"

#include <QString>

class MessageHost;
class Project;
struct ProjectSettings;

// The project publishes by SFTP (its Protocol setting).
bool UsesSftp(const ProjectSettings& settings);

// Copies a project's settings into the SFTP client's for the next connection: the host field (also
// "sftp://host:port"), the port (22 while the port field holds FTP's 21 or no number), the user, the
// password, the key file and its passphrase, the trusted host key, and the user's ~/.ssh/known_hosts.
// Time-outs, the log and the passphrase prompt are not touched.
void ApplySftpSettings(const ProjectSettings& settings, SftpClientSettings& client);

// The time-outs and the conversation log the caller set up for an FTP client, for an SFTP client in
// its place.
void CarryConnectionOptions(const FtpClientSettings& from, SftpClientSettings& to);

// False with a message when the project's settings cannot work by SFTP: a proxy is chosen (SFTP does
// not go through FTP proxies), the host field holds a user name ("me@host"), or the passphrase is a protected value
// this user cannot decrypt.
[[nodiscard]] bool CheckSftpSettings(const ProjectSettings& settings, QString* error);

// "Test This Connection" by SFTP: connects, checks the host key, logs in, opens the remote folder and
// tells the host "Connect OK" with the host key it accepted, or a "Warning" with the error.
bool testSftpConnection(const Project& project, SftpClient& client, MessageHost& host);

// The same for a person at the window: an unknown host key (never a changed one) is shown with its type
// and fingerprint and the person is asked whether to trust it; on Yes the fingerprint goes into the
// project's TrustedHostKey and the test runs again. The caller saves nothing.
bool testSftpConnectionOfferingTrust(Project& project, SftpClient& client, MessageHost& host);
