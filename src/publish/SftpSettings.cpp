#include "SftpSettings.h"

#include "FtpSettings.h"
#include "MessageHost.h"
#include "PasswordProtection.h"
#include "Project.h"
#include "ProjectSettings.h"
#include "TextHelpers.h"

#include <QDir>

bool UsesSftp(const ProjectSettings& settings)
{
    return settings.Protocol == ProtocolSftp;
}

void ApplySftpSettings(const ProjectSettings& settings, SftpClientSettings& client)
{
    const HostField server = ParseHostField(settings.FTPHostname);
    client.host = server.host;
    bool typed = false;
    const int port = TextHelpers::parseInteger(settings.FTPPort, &typed);
    // The port field starts at FTP's 21: a project switched to SFTP without touching it means SSH's.
    client.port = server.port ? *server.port : (typed && port != 21 ? port : 22);
    client.username = settings.FTPUsername;
    client.password = settings.FTPPassword;
    client.privateKeyFile = settings.PrivateKeyFile;
    client.passphrase = settings.PrivateKeyPassphrase;
    client.trustedHostKey = settings.TrustedHostKey;
    client.knownHostsFile = QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
}

void CarryConnectionOptions(const FtpClientSettings& from, SftpClientSettings& to)
{
    to.connectTimeoutMs = from.connectTimeoutMs;
    to.readTimeoutMs = from.readTimeoutMs;
    to.conversationLog = from.conversationLog;
}

bool CheckSftpSettings(const ProjectSettings& settings, QString* error)
{
    if (settings.FTPUseProxy) {
        *error = QStringLiteral("The project uses an FTP proxy, which SFTP cannot go through. Switch the proxy off "
                                "on the Configure FTP page (or with \"quorvel set PROJECT.prj FTPUseProxy=0\"), or "
                                "publish by FTP.");
        return false;
    }
    if (ParseHostField(settings.FTPHostname).heldCredentials) {
        *error =
            QStringLiteral("The SFTP host name holds a user name or password (NAME@HOST), which it must not: enter "
                           "only the host name there, and the user name and password in their own fields.");
        return false;
    }
    if (!settings.PrivateKeyPassphrase.isEmpty() &&
        settings.PrivateKeyPassphrase == settings.PrivateKeyPassphraseUndecryptable) {
        *error = unreadablePasswordMessage(QStringLiteral("private key passphrase"));
        return false;
    }
    return CheckFtpPasswords(settings, error);
}

namespace {

bool trySftpConnection(const Project& project, SftpClient& client, QString* error)
{
    ApplySftpSettings(project.settings, client.settings());
    const QString directory = RemoteDirectory(project.settings.FTPDirectory);
    QString settingsError;
    const bool ok = CheckSftpSettings(project.settings, &settingsError) && client.connectAndLogin() &&
                    (directory.isEmpty() || client.changeDirectory(directory));
    if (!ok) {
        *error = settingsError.isEmpty() ? client.errorString() : settingsError;
    }
    client.disconnect();
    return ok;
}

void reportFailed(const QString& error, MessageHost& host)
{
    host.showMessage(QStringLiteral("Warning"),
                     QStringLiteral("The connection could not be established due to the following error: \r\n\r\n") +
                         error,
                     MessageIcon::Warning, MessageButtons::Ok);
}

void reportWorked(const SftpClient& client, MessageHost& host)
{
    const SftpHostKeyCheck& key = client.hostKey();
    host.showMessage(QStringLiteral("Connect OK"),
                     QStringLiteral("The connection has been successfully established.\r\n\r\nSFTP, host key %1 %2 "
                                    "(%3)")
                         .arg(key.type, key.fingerprint,
                              key.trustedByProject ? QStringLiteral("trusted by this project")
                                                   : QStringLiteral("listed in known_hosts")),
                     MessageIcon::Information, MessageButtons::Ok);
}

} // namespace

bool testSftpConnection(const Project& project, SftpClient& client, MessageHost& host)
{
    QString error;
    if (!trySftpConnection(project, client, &error)) {
        reportFailed(error, host);
        return false;
    }
    reportWorked(client, host);
    return true;
}

bool testSftpConnectionOfferingTrust(Project& project, SftpClient& client, MessageHost& host)
{
    QString error;
    if (trySftpConnection(project, client, &error)) {
        reportWorked(client, host);
        return true;
    }
    // Only a key nobody knows is offered: a changed one is refused whatever a person answers.
    const SftpHostKeyCheck key = client.hostKey();
    if (key.verdict != HostKeyVerdict::Unknown || key.fingerprint.isEmpty()) {
        reportFailed(error, host);
        return false;
    }
    const QString question =
        QStringLiteral("The server's host key is not known: %1 key\r\n%2\r\n\r\nCompare it with the fingerprint "
                       "your hosting provider gives. Trust this key for this project?")
            .arg(key.type, key.fingerprint);
    if (host.showMessage(QStringLiteral("Host Key Not Known"), question, MessageIcon::Warning, MessageButtons::YesNo) !=
        MessageAnswer::Yes) {
        return false;
    }
    project.settings.TrustedHostKey = key.fingerprint;
    return testSftpConnection(project, client, host);
}
