/*
 * Decides which machine the control connection goes to and logs in over it. FtpTargetFor() picks
 * the server or the proxy, and FtpCheckTarget() turns away settings that cannot be used.
 * FtpLogIn() then runs three steps in a fixed order: AUTH TLS, the USER and PASS exchange that the
 * proxy kind calls for, and PBSZ and PROT when the connection is encrypted. Each step runs only if
 * the one before it succeeded.
 */
#include "FtpLogin.h"

#include "FtpControlConnection.h"
#include "SecretWipe.h"
#include "TextHelpers.h"

namespace {

QString hostAndPort(const QString& host, int port)
{
    // Brackets keep the port apart from the address: "::1" and 21 give "[::1]:21". A host name has
    // no colon of its own and goes without them.
    if (host.count(QLatin1Char(':')) > 1) { // an IPv6 address
        return QLatin1Char('[') + host + QStringLiteral("]:") + QString::number(port);
    }
    return host + QLatin1Char(':') + QString::number(port);
}

QString inQuotes(const QString& account)
{
    return QStringLiteral("\"%1\"").arg(account);
}

// "USER user", then "PASS password" on 331; 230 ends the log-in. who names the account in messages.
bool logIn(FtpControlConnection& control, const QString& user, const QString& password, const QString& who)
{
    auto reply = control.command("USER", user);
    if (!reply) {
        return false;
    }
    // The server wants no password for this user, so none is sent.
    if (reply->code == 230) {
        return true;
    }
    // This includes 332, which asks for an account as well: that exchange is not supported here.
    if (reply->code != 331) {
        return control.fail(control.peer() + QStringLiteral(" refused the user name %1: ").arg(who) +
                            QuotedReply(reply->text));
    }
    reply = control.command("PASS", password);
    if (!reply) {
        return false;
    }
    if (reply->code != 230) {
        return control.fail(control.peer() + QStringLiteral(" refused the password: ") + QuotedReply(reply->text));
    }
    return true;
}

bool logInToServer(FtpControlConnection& control, const FtpClientSettings& settings)
{
    return logIn(control, settings.username, settings.password, inQuotes(settings.username));
}

// Skipped when no proxy account is set.
bool logInToProxy(FtpControlConnection& control, const FtpClientSettings& settings)
{
    if (settings.proxyUsername.isEmpty()) {
        return true;
    }
    return logIn(control, settings.proxyUsername, settings.proxyPassword,
                 QStringLiteral("\"%1\" (proxy log-in)").arg(settings.proxyUsername));
}

bool announceHost(FtpControlConnection& control, const char* verb, const QString& host)
{
    // Only a missing reply stops the log-in here. The code is not looked at, so a proxy's refusal
    // of the host shows in the USER and PASS that follow.
    return control.command(verb, host).has_value();
}

// "user@host", or "user@host:port" for a port other than 21 (proxies commonly read the destination
// that way).
QString userSiteDestination(const FtpClientSettings& settings)
{
    return settings.port == 21 ? settings.host : hostAndPort(settings.host, settings.port);
}

bool logInAsUserAtHost(FtpControlConnection& control, const FtpClientSettings& settings)
{
    const QString user = settings.username + QLatin1Char('@') + userSiteDestination(settings);
    return logIn(control, user, settings.password, inQuotes(user));
}

bool logInAsUserAtProxyUserAtHost(FtpControlConnection& control, const FtpClientSettings& settings)
{
    // One USER and PASS carry both accounts. User "u", proxy user "p" and host "h" give "u@p@h",
    // and the passwords "a" and "b" give "a@b". Without a proxy password, "a" goes alone, with no
    // trailing @.
    const QString user =
        settings.username + QLatin1Char('@') + settings.proxyUsername + QLatin1Char('@') + settings.host;
    QString password = settings.proxyPassword.isEmpty() ? settings.password
                                                        : settings.password + QLatin1Char('@') + settings.proxyPassword;
    const bool loggedIn = logIn(control, user, password, inQuotes(user));
    // The result is held in loggedIn so that the password is wiped after a failed log-in too.
    WipeSecret(password);
    return loggedIn;
}

// AUTH TLS before anything about the account is sent. With the proxy kinds that talk to the proxy
// first, this asks whatever answers the control connection. Implicit TLS started at connecting.
bool askForTls(FtpControlConnection& control, const FtpClientSettings& settings)
{
    // With the other settings there is nothing to ask, and the log-in goes on over the connection
    // as it is.
    if (settings.encryption != FtpEncryption::IfOffered && settings.encryption != FtpEncryption::Required) {
        return true;
    }
    const auto reply = control.command("AUTH", QStringLiteral("TLS"));
    if (!reply) {
        return false;
    }
    // After 234 the server expects a TLS handshake, so a failure in startTls() ends the log-in:
    // there is no way back to clear text, even with IfOffered.
    if (reply->code == 234) {
        return control.startTls();
    }
    // Any code other than 234 counts as "not offered". Closing the connection here makes sure that
    // no later step can send the account over it.
    if (settings.encryption == FtpEncryption::Required) {
        return control.failAndClose(control.peer() +
                                    QStringLiteral(" does not offer encryption (AUTH TLS: %1). The project requires "
                                                   "TLS, so the user name and password were not sent.")
                                        .arg(QuotedReply(reply->text)));
    }
    // Only IfOffered gets this far: the log-in goes on unencrypted, and this is recorded.
    control.security().sentInClear = true;
    // A user should know it without asking for the conversation: the notice hears it, once.
    if (settings.notice && control.noteClearTextLogIn()) {
        // settings.notice is tested first, so without a listener noteClearTextLogIn() is not
        // called and its single use is not spent.
        settings.notice(ClearTextNotice());
    } else if (settings.conversationLog && !settings.notice) {
        // With no notice to call, the conversation log is told instead, at each log-in and not
        // just once.
        settings.conversationLog(QStringLiteral("* ") + ClearTextNotice());
    }
    return true;
}

// After the log-in on an encrypted connection: every data connection is to be encrypted as well.
bool protectDataConnections(FtpControlConnection& control)
{
    // Covers both ways to get here encrypted: AUTH TLS and TLS started at connecting.
    if (!control.encrypted()) {
        return true;
    }
    // The order is fixed by the protocol: PROT is valid only after PBSZ. With TLS the buffer size
    // is 0, and P asks for private, that is encrypted, data connections.
    for (const auto& [verb, argument] : {std::pair{"PBSZ", "0"}, std::pair{"PROT", "P"}}) {
        const auto reply = control.command(verb, QLatin1String(argument));
        if (!reply) {
            return false;
        }
        // A refusal ends the session even with IfOffered: once the control connection is
        // encrypted, files are not sent in clear.
        if (reply->code != 200) {
            return control.failAndClose(control.peer() +
                                        QStringLiteral(" refused to encrypt data connections (%1 %2): ")
                                            .arg(QLatin1String(verb), QLatin1String(argument)) +
                                        QuotedReply(reply->text));
        }
    }
    // Set only after both commands got 200. FtpDataConnection reads this flag when it chooses the
    // kind of socket and when it decides whether to start TLS.
    control.setDataProtected(true);
    return true;
}

} // namespace

FtpTarget FtpTargetFor(const FtpClientSettings& settings)
{
    const QString server = hostAndPort(settings.host, settings.port);
    // A proxy kind without a proxy host still leads to the server itself.
    if (settings.proxyKind == ProxyKind::None || settings.proxyHost.isEmpty()) {
        return {settings.host, settings.port, QStringLiteral("FTP server ") + server};
    }
    const QString proxy = hostAndPort(settings.proxyHost, settings.proxyPort);
    // Only "User Site" tells the proxy a port: with the other conventions the proxy picks it, so
    // messages name the host alone.
    const QString destination =
        settings.proxyKind == ProxyKind::UserSite ? userSiteDestination(settings) : settings.host;
    return {settings.proxyHost, settings.proxyPort,
            QStringLiteral("FTP proxy ") + proxy + QStringLiteral(" for ") + destination};
}

// Reports the first problem found and leaves *error untouched when there is none. error must not
// be null.
bool FtpCheckTarget(const FtpClientSettings& settings, const FtpTarget& target, QString* error)
{
    // Joined only to be searched for line breaks in one go. A line break ends an FTP command, so
    // "name\r\nDELE x" as a user name would reach the server as two commands. The proxy account is
    // left out when no proxy is used, since it is not sent then.
    const QString sent =
        settings.host + settings.username + settings.password +
        (settings.proxyKind == ProxyKind::None ? QString() : settings.proxyUsername + settings.proxyPassword);
    if (settings.hostHeldCredentials || settings.proxyHostHeldCredentials) {
        *error = QStringLiteral("The %1 host name holds a user name or password (NAME@HOST), which it must not: enter "
                                "only the host name there, and the user name and password in their own fields.")
                     .arg(settings.hostHeldCredentials ? QStringLiteral("FTP") : QStringLiteral("proxy"));
    } else if (TextHelpers::holdsLineBreak(sent)) {
        *error = QStringLiteral("Refused to log in to %1: a host name, user name or password holds a line break.")
                     .arg(target.peer);
    } else if (target.host.isEmpty()) {
        *error = QStringLiteral("No FTP host name is set.");
    } else if (target.port < 1 || target.port > 65535) {
        *error = QStringLiteral("Cannot connect to %1: the port %2 is not between 1 and 65535.")
                     .arg(hostAndPort(target.host, target.port))
                     .arg(target.port);
    } else {
        return true;
    }
    return false;
}

static bool logInByConvention(FtpControlConnection& control, const FtpClientSettings& settings)
{
    switch (settings.proxyKind) {
    case ProxyKind::None:
        return logInToServer(control, settings);
    case ProxyKind::Transparent:
        // Two full log-ins on the same connection: the proxy's comes first, and the second USER is
        // meant for the server behind it.
        return logInToProxy(control, settings) && logInToServer(control, settings);
    case ProxyKind::UserSite:
        return logInToProxy(control, settings) && logInAsUserAtHost(control, settings);
    case ProxyKind::Site:
        // The host has to be announced between the two log-ins, so that the proxy knows which
        // server the second one is for. Open differs only in the verb.
        return logInToProxy(control, settings) && announceHost(control, "SITE", settings.host) &&
               logInToServer(control, settings);
    case ProxyKind::Open:
        return logInToProxy(control, settings) && announceHost(control, "OPEN", settings.host) &&
               logInToServer(control, settings);
    case ProxyKind::UserPass:
        return logInAsUserAtProxyUserAtHost(control, settings);
    case ProxyKind::HttpProxyWithFtp:
        return control.fail(QStringLiteral("Command not supported."));
    }
    // Reached only when proxyKind holds a value that none of the cases names.
    return control.fail(QStringLiteral("Unknown proxy kind."));
}

bool FtpLogIn(FtpControlConnection& control, const FtpClientSettings& settings)
{
    // TLS comes first so that the account travels encrypted where the server allows it. The &&
    // chain stops at the first failure and keeps the message of the step that failed.
    return askForTls(control, settings) && logInByConvention(control, settings) && protectDataConnections(control);
}
