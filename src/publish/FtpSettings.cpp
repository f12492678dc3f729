/*
 * Carries a project's FTP settings into an FtpClient and tests the connection they describe.
 * ApplyFtpSettings() takes the host texts apart with ParseHostField() and fills in the client's
 * settings; tryConnection() runs it, checks the passwords, logs in, changes directory and
 * disconnects. The two public tests report the outcome through the MessageHost, and one of them
 * can also store a refused certificate's fingerprint in the project and try again. Projects that
 * use SFTP are handed to the SFTP tests before any of this.
 */
#include "FtpSettings.h"

#include "CodePage.h"
#include "MessageHost.h"
#include "PasswordProtection.h"
#include "Project.h"
#include "ProjectSettings.h"
#include "SettingsTable.h"
#include "SftpSettings.h"
#include "TextHelpers.h"

#include <iterator>

namespace {

// The fallback is used for text that does not parse, an empty one included if parseInteger()
// rejects it; a parsed number is returned without a range check.
int wholeNumberOr(const QString& text, int fallback)
{
    bool ok = false;
    const int value = TextHelpers::parseInteger(text, &ok);
    return ok ? value : fallback;
}

// A port text that is no whole number gives the port that a project file without the key reads as.
int portNumber(const QString& text, QString ProjectSettings::*member)
{
    return wholeNumberOr(text, settingOf(member).defaultString().toInt());
}

} // namespace

// Splits what was typed as a host into host, port and a flag for credentials. The port stays unset
// when the text names none, which tells the caller to use the separate port setting. User name and
// password are dropped; only the fact that they were there is kept.
HostField ParseHostField(const QString& text)
{
    HostField field;
    QString rest = text.trimmed();
    const qsizetype schemeLength = rest.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive)    ? 6
                                   : rest.startsWith(QLatin1String("sftp://"), Qt::CaseInsensitive) ? 7
                                                                                                    : 0;
    // Only a text with a scheme is cut at the first slash. This comes before the search for "@",
    // so that an "@" in the path is not taken for the end of a user name.
    if (schemeLength > 0) {
        rest = rest.mid(schemeLength);
        const qsizetype slash = rest.indexOf(u'/');
        if (slash >= 0) {
            rest.truncate(slash);
        }
    }
    // No host name holds "@": what comes before it is a user name, and perhaps a password.
    const qsizetype at = rest.lastIndexOf(u'@');
    // The last "@" counts, because a password may hold one itself: "user:a@b@host" leaves "host".
    if (at >= 0) {
        field.heldCredentials = true;
        rest = rest.mid(at + 1);
    }
    QString portText;
    // Brackets keep the colons of an IPv6 address apart from the one before the port: "[::1]:21"
    // has its closing bracket at index 4, so the host is "::1" and the port text starts at index
    // 6, "21".
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        // Without a closing bracket the end of the address is unknown, so the whole text stays the
        // host and no port is set.
        if (close < 0) {
            field.host = rest;
            return field;
        }
        field.host = rest.mid(1, close - 1);
        if (rest.size() > close + 1 && rest[close + 1] == u':') {
            portText = rest.mid(close + 2);
        }
    } else if (schemeLength > 0 && rest.count(u':') == 1) {
        // Reached only with a scheme and exactly one colon. Several colons may be a bare IPv6
        // address, and without a scheme "host:2121" stays whole as the host.
        const qsizetype colon = rest.indexOf(u':');
        field.host = rest.left(colon);
        portText = rest.mid(colon + 1);
    } else {
        field.host = rest;
    }
    // A colon with nothing after it leaves the port unset, just as if the colon were not there.
    if (!portText.isEmpty()) {
        bool ok = false;
        const int port = portText.toInt(&ok);
        // A port that is no number stays in the host, so the check before connecting names it.
        field.port = ok ? port : -1;
    }
    return field;
}

// Can be called again on the same client: each connection test does so, which is how a changed
// project setting reaches the client.
void ApplyFtpSettings(const ProjectSettings& settings, FtpClientSettings& client)
{
    const HostField server = ParseHostField(settings.FTPHostname);
    client.host = server.host;
    client.hostHeldCredentials = server.heldCredentials;
    // A port named in the host text wins over the port setting; the proxy's port below follows the
    // same rule.
    client.port = server.port ? *server.port : portNumber(settings.FTPPort, &ProjectSettings::FTPPort);
    client.username = settings.FTPUsername;
    client.password = settings.FTPPassword;
    client.passive = settings.FTPPassive;
    // ProxyKind::None has no entry in ProxyTypeNames, hence the shift by one: stored type 0
    // becomes enum value 1. A new proxy type needs the same place in both lists.
    if (!settings.FTPUseProxy) {
        client.proxyKind = ProxyKind::None;
    } else if (settings.FTPProxyType >= 0 && settings.FTPProxyType < int(std::size(ProxyTypeNames))) {
        // The list's order is the enum's order after None.
        client.proxyKind = static_cast<ProxyKind>(settings.FTPProxyType + 1);
    }
    const HostField proxy = ParseHostField(settings.FTPProxyHostname);
    client.proxyHost = proxy.host;
    // The proxy host is parsed even when the proxy is off, but credentials in it are flagged only
    // when it is in use, so a leftover text does not matter.
    client.proxyHostHeldCredentials = settings.FTPUseProxy && proxy.heldCredentials;
    client.proxyUsername = settings.FTPProxyUsername;
    client.proxyPassword = settings.FTPProxyPassword;
    client.proxyPort = proxy.port ? *proxy.port : portNumber(settings.FTPProxyPort, &ProjectSettings::FTPProxyPort);
    // Here the stored number is the enum value itself, without a shift, so EncryptionNames and
    // FtpEncryption must keep the same order. A number outside the names counts as None.
    client.encryption = settings.FTPEncryption >= 0 && settings.FTPEncryption < int(std::size(EncryptionNames))
                            ? static_cast<FtpEncryption>(settings.FTPEncryption)
                            : FtpEncryption::None;
    client.trustedCertificate = settings.FTPTrustedCertificate;
    // The project's authorities, and those of whoever runs the program (a company's private authority
    // for every project): Qt reads neither SSL_CERT_FILE nor SSL_CERT_DIR.
    client.certificateAuthorityFiles.clear();
    // An unset environment variable reads as empty and is skipped like a blank setting. With both
    // present, the project's file comes first.
    for (const QString& file : {settings.FTPCertificateAuthorities, qEnvironmentVariable("QUORVEL_CA_FILE")}) {
        if (!file.trimmed().isEmpty()) {
            client.certificateAuthorityFiles.append(file.trimmed());
        }
    }
}

ProjectSettings StoredFtpSettings(const IniDocument& projectFile)
{
    Project project;
    readSettings(projectFile, FtpSpecificSection, project);
    const SettingRow& proxyType = settingOf(&ProjectSettings::FTPProxyType);
    // Only the low byte of the stored number counts, so 257 reads as 1; bounded() is applied after
    // that. This replaces the value that readSettings() gave the field.
    project.settings.FTPProxyType = proxyType.bounded(storedInteger(projectFile, proxyType) & 0xFF);
    return project.settings;
}

// A password equal to the text kept as undecryptable was not replaced since, so it is refused
// before a connection is tried. An empty password passes. The error is written only when the
// result is false.
bool CheckFtpPasswords(const ProjectSettings& settings, QString* error)
{
    if (!settings.FTPPassword.isEmpty() && settings.FTPPassword == settings.FTPPasswordUndecryptable) {
        *error = unreadablePasswordMessage(QStringLiteral("FTP password"));
        return false;
    }
    // An unreadable proxy password stands in the way only when the proxy is used.
    if (settings.FTPUseProxy && !settings.FTPProxyPassword.isEmpty() &&
        settings.FTPProxyPassword == settings.FTPProxyPasswordUndecryptable) {
        *error = unreadablePasswordMessage(QStringLiteral("proxy password"));
        return false;
    }
    return true;
}

// A directory typed as "pages\new" becomes "pages/new"; nothing else is changed, and an empty one
// stays empty.
QString RemoteDirectory(const QString& ftpDirectory)
{
    QString directory = ftpDirectory;
    directory.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return directory;
}

namespace {

// Connects and changes into the project's remote directory; the connection is closed again either
// way. False with the client's error.
bool tryConnection(const Project& project, FtpClient& client, QString* error)
{
    ApplyFtpSettings(project.settings, client.settings());
    const QString directory = RemoteDirectory(project.settings.FTPDirectory);
    QString passwordError;
    // The order matters: an unreadable password stops the test before the server is contacted, and
    // passwordError then stays the only message that fits, as the client has not tried anything.
    const bool ok = CheckFtpPasswords(project.settings, &passwordError) && client.connectAndLogin() &&
                    (directory.isEmpty() || client.changeDirectory(directory));
    if (!ok) {
        *error = passwordError.isEmpty() ? client.errorString() : passwordError;
        // Still connected when the log-in worked but the directory change failed.
        if (client.connected()) {
            client.disconnect();
        }
        return false;
    }
    client.disconnect();
    return true;
}

void reportConnectionWorked(const FtpClient& client, MessageHost& host)
{
    // What was negotiated follows the usual sentence, so the first line stays as it always was.
    const QString details = client.security().description();
    host.showMessage(QStringLiteral("Connect OK"),
                     QStringLiteral("The connection has been successfully established.") +
                         (details.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + details),
                     MessageIcon::Information, MessageButtons::Ok);
}

void reportConnectionFailed(const QString& error, MessageHost& host)
{
    host.showMessage(QStringLiteral("Warning"),
                     QStringLiteral("The connection could not be established due to the following error: "
                                    "\r\n\r\n") +
                         error,
                     MessageIcon::Warning, MessageButtons::Ok);
}

} // namespace

bool testConnection(const Project& project, FtpClient& client, MessageHost& host)
{
    if (UsesSftp(project.settings)) {
        SftpClient sftp;
        // The SFTP client is made here and lives for this test only, so the options set on the
        // caller's FTP client have to be carried over to it.
        CarryConnectionOptions(client.settings(), sftp.settings());
        return testSftpConnection(project, sftp, host);
    }
    QString error;
    if (!tryConnection(project, client, &error)) {
        reportConnectionFailed(error, host);
        return false;
    }
    reportConnectionWorked(client, host);
    return true;
}

// Works like testConnection(), but a refused certificate leads to a question instead of a plain
// failure. The project is changed only after a Yes.
bool testConnectionOfferingTrust(Project& project, FtpClient& client, MessageHost& host)
{
    if (UsesSftp(project.settings)) {
        SftpClient sftp;
        CarryConnectionOptions(client.settings(), sftp.settings());
        return testSftpConnectionOfferingTrust(project, sftp, host);
    }
    QString error;
    if (tryConnection(project, client, &error)) {
        reportConnectionWorked(client, host);
        return true;
    }
    // Read after tryConnection() has ended the session, so the client has to keep its security
    // details beyond that.
    const FtpSecurity refused = client.security();
    // Without both a reason and a fingerprint there is nothing to show or to store, so failures
    // such as a wrong password are reported in the usual way.
    if (refused.refusedReason.isEmpty() || refused.fingerprint.isEmpty()) {
        reportConnectionFailed(error, host);
        return false;
    }
    const QString question =
        QStringLiteral("The server's certificate is not trusted: %1.\r\n\r\nSHA-256 fingerprint:\r\n%2\r\n\r\n"
                       "Compare it with the fingerprint your hosting provider gives. Trust this certificate for "
                       "this project?")
            .arg(refused.refusedReason, FingerprintForPeople(refused.fingerprint));
    if (host.showMessage(QStringLiteral("Certificate Not Trusted"), question, MessageIcon::Warning,
                         MessageButtons::YesNo) != MessageAnswer::Yes) {
        // The question has already told what went wrong, so no second message follows.
        return false;
    }
    // ApplyFtpSettings() hands the fingerprint to the client in the repeated test. That test never
    // asks, so there is one question at most, and the fingerprint stays in the project even if the
    // second try fails.
    project.settings.FTPTrustedCertificate = refused.fingerprint;
    return testConnection(project, client, host);
}
