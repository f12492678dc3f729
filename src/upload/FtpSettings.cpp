/*
 * Fills the FTP client's settings from a project and tries them out. Host fields are split into
 * host and port first, and a port found there goes before the separate port setting. The settings
 * come from a loaded project or, for scheduled turns, straight from the project file's rows. The
 * connection test has a fixed order: apply the settings, check that the passwords can be read, log
 * in, change directory, and tell the host the outcome.
 */
#include "FtpSettings.h"

#include "CodePage.h"
#include "MessageHost.h"
#include "PasswordProtection.h"
#include "Project.h"
#include "ProjectSettings.h"
#include "SettingsTable.h"
#include "TextHelpers.h"

#include <iterator>

namespace {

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

HostField ParseHostField(const QString& text)
{
    HostField field;
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive)) {
        rest = rest.mid(6);
        const qsizetype slash = rest.indexOf(u'/');
        if (slash >= 0) {
            rest.truncate(slash);
        }
    }
    QString portText;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0) {
            field.host = rest;
            return field;
        }
        field.host = rest.mid(1, close - 1);
        if (rest.size() > close + 1 && rest[close + 1] == u':') {
            portText = rest.mid(close + 2);
        }
    } else if (text.trimmed().startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive) && rest.count(u':') == 1) {
        const qsizetype colon = rest.indexOf(u':');
        field.host = rest.left(colon);
        portText = rest.mid(colon + 1);
    } else {
        field.host = rest;
    }
    if (!portText.isEmpty()) {
        bool ok = false;
        const int port = portText.toInt(&ok);
        // A port that is no number stays in the host, so the check before connecting names it.
        field.port = ok ? port : -1;
    }
    return field;
}

void ApplyFtpSettings(const ProjectSettings& settings, FtpClientSettings& client)
{
    const HostField server = ParseHostField(settings.FTPHostname);
    client.host = server.host;
    client.port = server.port ? *server.port : portNumber(settings.FTPPort, &ProjectSettings::FTPPort);
    client.username = settings.FTPUsername;
    client.password = settings.FTPPassword;
    client.passive = settings.FTPPassive;
    // Switching the proxy off changes only the kind: the proxy's host, port and log-in are still
    // copied below.
    if (!settings.FTPUseProxy) {
        client.proxyKind = ProxyKind::None;
    } else if (settings.FTPProxyType >= 0 && settings.FTPProxyType < int(std::size(ProxyTypeNames))) {
        // The list's order is the enum's order after None.
        client.proxyKind = static_cast<ProxyKind>(settings.FTPProxyType + 1);
    }
    const HostField proxy = ParseHostField(settings.FTPProxyHostname);
    client.proxyHost = proxy.host;
    client.proxyUsername = settings.FTPProxyUsername;
    client.proxyPassword = settings.FTPProxyPassword;
    client.proxyPort = proxy.port ? *proxy.port : portNumber(settings.FTPProxyPort, &ProjectSettings::FTPProxyPort);
}

ProjectSettings StoredFtpSettings(const IniDocument& projectFile)
{
    Project project;
    readSettings(projectFile, FtpSpecificSection, project);
    // This has to come after readSettings, because the low byte of the stored value replaces the
    // type set there: 513 & 0xFF is 1.
    const SettingRow& proxyType = settingOf(&ProjectSettings::FTPProxyType);
    project.settings.FTPProxyType = proxyType.bounded(storedInteger(projectFile, proxyType) & 0xFF);
    return project.settings;
}

bool CheckFtpPasswords(const ProjectSettings& settings, QString* error)
{
    if (passwordUnreadableHere(CodePage::encode(settings.FTPPassword))) {
        *error = unreadablePasswordMessage(QStringLiteral("FTP password"));
        return false;
    }
    // The proxy password matters only while the proxy is used, so an unreadable one does not stop
    // a project that connects directly.
    if (settings.FTPUseProxy && passwordUnreadableHere(CodePage::encode(settings.FTPProxyPassword))) {
        *error = unreadablePasswordMessage(QStringLiteral("proxy password"));
        return false;
    }
    return true;
}

QString RemoteDirectory(const QString& ftpDirectory)
{
    QString directory = ftpDirectory;
    directory.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return directory;
}

bool testConnection(const Project& project, FtpClient& client, MessageHost& host)
{
    ApplyFtpSettings(project.settings, client.settings());
    const QString directory = RemoteDirectory(project.settings.FTPDirectory);
    QString passwordError;
    // The steps stop at the first failure, so nothing is connected when a password is unreadable.
    // With an empty directory the session stays in the log-in folder.
    const bool ok = CheckFtpPasswords(project.settings, &passwordError) && client.connectAndLogin() &&
                    (directory.isEmpty() || client.changeDirectory(directory));
    if (!ok) {
        // Taken before the disconnect, so that the text is about the step that failed. A refused
        // folder leaves the session open, which is why it may need closing here.
        const QString message = passwordError.isEmpty() ? client.errorString() : passwordError;
        if (client.connected()) {
            client.disconnect();
        }
        host.showMessage(QStringLiteral("Warning"),
                         QStringLiteral("The connection could not be established due to the following error: "
                                        "\r\n\r\n") +
                             message,
                         MessageIcon::Warning, MessageButtons::Ok);
        return false;
    }
    client.disconnect();
    host.showMessage(QStringLiteral("Connect OK"), QStringLiteral("The connection has been successfully established."),
                     MessageIcon::Information, MessageButtons::Ok);
    return true;
}
