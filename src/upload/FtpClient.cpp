#include "FtpClient.h"

#include "CodePage.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <cctype>
#include <optional>

namespace {

// Reply lines are short in practice; anything far longer is a broken or hostile peer. The caps keep
// such a peer from filling memory or holding the client forever.
constexpr qsizetype MaxReplyLineBytes = 8 * 1024;
constexpr qsizetype MaxReplyBytes = 64 * 1024;
// The longest part of a reply quoted in an error message.
constexpr qsizetype MaxQuotedReply = 300;
// QUIT is a courtesy: never wait long for its answer.
constexpr int QuitTimeoutMs = 3000;
constexpr qint64 FileChunkBytes = 64 * 1024;

struct Reply
{
    int code = 0;
    QString text; // every line of the reply, joined by " "
};

QString hostAndPort(const QString& host, int port)
{
    if (host.count(QLatin1Char(':')) > 1) { // an IPv6 address
        return QLatin1Char('[') + host + QStringLiteral("]:") + QString::number(port);
    }
    return host + QLatin1Char(':') + QString::number(port);
}

bool holdsLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

QString quoted(const QString& reply)
{
    if (reply.size() <= MaxQuotedReply) {
        return reply;
    }
    return reply.left(MaxQuotedReply) + QStringLiteral("...");
}

} // namespace

struct FtpClient::Impl
{
    FtpClientSettings settings;
    QTcpSocket control;
    QByteArray buffer; // bytes read from the control connection, not yet taken as reply lines
    QString error;
    QString peer; // how error messages name the other end
    bool ipv6 = false;
    // Set once the peer refuses EPSV/EPRT, so later files go straight to PASV/PORT.
    bool extendedRefused = false;

    bool fail(const QString& message)
    {
        error = message;
        return false;
    }

    // A fault after which the conversation cannot go on (time-out, broken reply, lost connection):
    // the connection is dropped so that connected() tells the truth.
    bool failAndClose(const QString& message)
    {
        control.abort();
        buffer.clear();
        return fail(message);
    }

    // A time-out of 0 or less means no limit; Qt's waits take -1 for that.
    int readWaitMs() const { return settings.readTimeoutMs > 0 ? settings.readTimeoutMs : -1; }
    int connectWaitMs() const { return settings.connectTimeoutMs > 0 ? settings.connectTimeoutMs : -1; }
    QDeadlineTimer readDeadline() const
    {
        return settings.readTimeoutMs > 0 ? QDeadlineTimer(settings.readTimeoutMs)
                                          : QDeadlineTimer(QDeadlineTimer::Forever);
    }
    static int waitMs(const QDeadlineTimer& deadline)
    {
        if (deadline.isForever()) {
            return -1;
        }
        return int(qMax<qint64>(0, deadline.remainingTime()));
    }

    bool isOpen() const { return control.state() == QAbstractSocket::ConnectedState; }

    // One line without its line end. Returns nothing (with error set) on time-out, a closed connection
    // or an over-long line.
    std::optional<QByteArray> readLine(const QDeadlineTimer& deadline)
    {
        for (;;) {
            const qsizetype end = buffer.indexOf('\n');
            if (end >= 0) {
                if (end > MaxReplyLineBytes) {
                    break;
                }
                QByteArray line = buffer.left(end);
                buffer.remove(0, end + 1);
                if (line.endsWith('\r')) {
                    line.chop(1);
                }
                return line;
            }
            if (buffer.size() > MaxReplyLineBytes) {
                break;
            }
            if (control.bytesAvailable() == 0) {
                if (control.state() != QAbstractSocket::ConnectedState) {
                    failAndClose(peer + QStringLiteral(" closed the connection."));
                    return std::nullopt;
                }
                if (!control.waitForReadyRead(waitMs(deadline))) {
                    if (control.state() != QAbstractSocket::ConnectedState ||
                        control.error() == QAbstractSocket::RemoteHostClosedError) {
                        failAndClose(peer + QStringLiteral(" closed the connection."));
                    } else {
                        failAndClose(
                            peer +
                            QStringLiteral(" did not answer within %1 seconds.").arg(settings.readTimeoutMs / 1000.0));
                    }
                    return std::nullopt;
                }
            }
            buffer += control.read(MaxReplyLineBytes + 2);
        }
        failAndClose(peer + QStringLiteral(" sent a reply line longer than %1 bytes.").arg(MaxReplyLineBytes));
        return std::nullopt;
    }

    static bool startsWithCode(const QByteArray& line)
    {
        return line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
               std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2])) &&
               (line.size() == 3 || line[3] == ' ' || line[3] == '-');
    }

    // A whole reply: "123 text", or "123-first" ... "123 last".
    std::optional<Reply> readReply()
    {
        const QDeadlineTimer deadline = readDeadline();
        auto first = readLine(deadline);
        if (!first) {
            return std::nullopt;
        }
        if (!startsWithCode(*first)) {
            failAndClose(peer + QStringLiteral(" sent something that is not an FTP reply: ") +
                         quoted(CodePage::decode(first->left(MaxQuotedReply + 1))));
            return std::nullopt;
        }
        Reply reply;
        reply.code = first->left(3).toInt();
        QByteArray text = first->mid(4);
        qsizetype total = first->size();
        if (first->size() > 3 && first->at(3) == '-') {
            const QByteArray last = first->left(3) + ' ';
            for (;;) {
                auto line = readLine(deadline);
                if (!line) {
                    return std::nullopt;
                }
                total += line->size();
                if (total > MaxReplyBytes) {
                    failAndClose(peer + QStringLiteral(" sent a reply longer than %1 bytes.").arg(MaxReplyBytes));
                    return std::nullopt;
                }
                if (line->startsWith(last) || *line == last.trimmed()) {
                    text += ' ' + line->mid(4);
                    break;
                }
                text += ' ' + line->trimmed();
            }
        }
        reply.text = QString::number(reply.code) + QLatin1Char(' ') + CodePage::decode(text.trimmed());
        return reply;
    }

    // Sends "VERB argument". The argument must not hold a line break: it would end the command early
    // and let the rest be read as a second command.
    bool send(const char* verb, const QString& argument = QString())
    {
        if (holdsLineBreak(argument)) {
            return fail(QStringLiteral("Refused to send %1 to %2: the argument holds a line break.")
                            .arg(QLatin1String(verb), peer));
        }
        if (!isOpen()) {
            return failAndClose(peer + QStringLiteral(" closed the connection."));
        }
        QByteArray line(verb);
        if (!argument.isNull()) {
            line += ' ' + CodePage::encode(argument);
        }
        line += "\r\n";
        control.write(line);
        while (control.bytesToWrite() > 0) {
            if (!control.waitForBytesWritten(readWaitMs())) {
                return failAndClose(QStringLiteral("Could not send %1 to %2: %3")
                                        .arg(QLatin1String(verb), peer, control.errorString()));
            }
        }
        return true;
    }

    std::optional<Reply> command(const char* verb, const QString& argument = QString())
    {
        if (!send(verb, argument)) {
            return std::nullopt;
        }
        return readReply();
    }

    // "USER u", then "PASS p" on 331; 230 ends the log-in. `who` names the account in messages;
    // the password is never part of a message.
    bool logIn(const QString& user, const QString& password, const QString& who)
    {
        auto reply = command("USER", user);
        if (!reply) {
            return false;
        }
        if (reply->code == 230) {
            return true;
        }
        if (reply->code != 331) {
            return fail(peer + QStringLiteral(" refused the user name %1: ").arg(who) + quoted(reply->text));
        }
        reply = command("PASS", password);
        if (!reply) {
            return false;
        }
        if (reply->code != 230) {
            return fail(peer + QStringLiteral(" refused the password: ") + quoted(reply->text));
        }
        return true;
    }

    bool proxyLogIn()
    {
        if (settings.proxyUsername.isEmpty()) {
            return true;
        }
        return logIn(settings.proxyUsername, settings.proxyPassword,
                     QStringLiteral("\"%1\" (proxy log-in)").arg(settings.proxyUsername));
    }

    // SITE host / OPEN host: the proxy's answer is not checked, the log-in that follows tells.
    bool announceHost(const char* verb) { return command(verb, settings.host).has_value(); }

    // "USER user@proxyuser@host", then "PASS password@proxypassword" (or the password alone).
    bool userPassLogIn()
    {
        const QString user =
            settings.username + QLatin1Char('@') + settings.proxyUsername + QLatin1Char('@') + settings.host;
        const QString password = settings.proxyPassword.isEmpty()
                                     ? settings.password
                                     : settings.password + QLatin1Char('@') + settings.proxyPassword;
        return logIn(user, password, QStringLiteral("\"%1\"").arg(user));
    }

    bool logInByKind()
    {
        const QString account = QStringLiteral("\"%1\"").arg(settings.username);
        switch (settings.proxyKind) {
        case ProxyKind::None:
        case ProxyKind::Transparent:
            return (settings.proxyKind == ProxyKind::None || proxyLogIn()) &&
                   logIn(settings.username, settings.password, account);
        case ProxyKind::UserSite: {
            const QString user = settings.username + QLatin1Char('@') + settings.host;
            return proxyLogIn() && logIn(user, settings.password, QStringLiteral("\"%1\"").arg(user));
        }
        case ProxyKind::Site:
            return proxyLogIn() && announceHost("SITE") && logIn(settings.username, settings.password, account);
        case ProxyKind::Open:
            return proxyLogIn() && announceHost("OPEN") && logIn(settings.username, settings.password, account);
        case ProxyKind::UserPass:
            return userPassLogIn();
        case ProxyKind::HttpProxyWithFtp:
            return fail(QStringLiteral("Command not supported."));
        }
        return fail(QStringLiteral("Unknown proxy kind."));
    }

    // Every text the log-in will send, checked before anything goes out.
    bool loginArgumentsAreClean() const
    {
        const QString all =
            settings.host + settings.username + settings.password +
            (settings.proxyKind == ProxyKind::None ? QString() : settings.proxyUsername + settings.proxyPassword);
        return !holdsLineBreak(all);
    }

    bool connectAndLogin()
    {
        if (isOpen()) {
            return fail(QStringLiteral("Already connected."));
        }
        control.abort();
        buffer.clear();
        extendedRefused = false;

        const bool throughProxy = settings.proxyKind != ProxyKind::None && !settings.proxyHost.isEmpty();
        const QString host = throughProxy ? settings.proxyHost : settings.host;
        const int port = throughProxy ? settings.proxyPort : settings.port;
        peer = QStringLiteral("FTP server ") + hostAndPort(settings.host, settings.port);
        if (throughProxy) {
            peer = QStringLiteral("FTP proxy ") + hostAndPort(host, port) + QStringLiteral(" for ") +
                   hostAndPort(settings.host, settings.port);
        }
        if (!loginArgumentsAreClean()) {
            return fail(QStringLiteral("Refused to log in to %1: a host name, user name or password holds a "
                                       "line break.")
                            .arg(peer));
        }
        if (host.isEmpty()) {
            return fail(QStringLiteral("No FTP host name is set."));
        }
        if (port < 1 || port > 65535) {
            return fail(QStringLiteral("Cannot connect to %1: the port %2 is not between 1 and 65535.")
                            .arg(hostAndPort(host, port))
                            .arg(port));
        }

        control.connectToHost(host, quint16(port));
        if (!control.waitForConnected(connectWaitMs())) {
            const QString why =
                control.error() == QAbstractSocket::SocketTimeoutError
                    ? QStringLiteral("no connection within %1 seconds.").arg(settings.connectTimeoutMs / 1000.0)
                    : control.errorString();
            return failAndClose(QStringLiteral("Could not connect to %1: %2").arg(peer, why));
        }
        const QHostAddress address = control.peerAddress();
        bool isV4Mapped = false;
        address.toIPv4Address(&isV4Mapped);
        ipv6 = address.protocol() == QAbstractSocket::IPv6Protocol && !isV4Mapped;

        auto greeting = readReply();
        if (!greeting) {
            return false;
        }
        if (greeting->code != 220) {
            return failAndClose(peer + QStringLiteral(" did not greet with 220: ") + quoted(greeting->text));
        }
        if (!logInByKind()) {
            control.abort();
            return false;
        }
        auto type = command("TYPE", QStringLiteral("I"));
        if (!type) {
            return false;
        }
        if (type->code != 200) {
            return failAndClose(peer + QStringLiteral(" refused binary mode (TYPE I): ") + quoted(type->text));
        }
        auto syst = command("SYST");
        if (!syst) {
            return false;
        }
        if (syst->code != 200 && syst->code != 215 && syst->code != 500) {
            return failAndClose(peer + QStringLiteral(" refused SYST: ") + quoted(syst->text));
        }
        return true;
    }

    // ---- data connections ----

    struct DataChannel
    {
        std::unique_ptr<QTcpSocket> socket;
        std::unique_ptr<QTcpServer> listener; // active mode: waits for the server to connect
    };

    static std::optional<int> parsePasvPort(const QString& text)
    {
        // "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)": only the port is taken (see openPassive).
        // Some servers on IPv6 write the address as it is ("(::1,195,80)"): the port is then the
        // last two numbers before the parenthesis.
        static const QRegularExpression sixNumbers(
            QStringLiteral("(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"));
        static const QRegularExpression portBeforeParenthesis(QStringLiteral(",\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)"));
        auto match = sixNumbers.match(text);
        int high = 0;
        int low = 0;
        if (match.hasMatch()) {
            high = match.captured(5).toInt();
            low = match.captured(6).toInt();
        } else {
            match = portBeforeParenthesis.match(text);
            if (!match.hasMatch()) {
                return std::nullopt;
            }
            high = match.captured(1).toInt();
            low = match.captured(2).toInt();
        }
        if (high > 255 || low > 255 || (high == 0 && low == 0)) {
            return std::nullopt;
        }
        return high * 256 + low;
    }

    static std::optional<int> parseEpsvPort(const QString& text)
    {
        // "229 Entering Extended Passive Mode (|||port|)"
        static const QRegularExpression port(QStringLiteral("\\(([!-~])\\1\\1(\\d+)\\1\\)"));
        const auto match = port.match(text);
        if (!match.hasMatch()) {
            return std::nullopt;
        }
        const int value = match.captured(2).toInt();
        if (value < 1 || value > 65535) {
            return std::nullopt;
        }
        return value;
    }

    // Passive mode. The data connection always goes to the address of the control connection: an
    // address in the PASV reply is ignored, so that a server (or anyone between) cannot point the
    // client at another machine, and servers behind NAT that announce a private address still work.
    bool openPassive(DataChannel& channel)
    {
        std::optional<int> port;
        if (ipv6 && !extendedRefused) {
            auto reply = command("EPSV");
            if (!reply) {
                return false;
            }
            if (reply->code == 229) {
                port = parseEpsvPort(reply->text);
                if (!port) {
                    return fail(peer + QStringLiteral(" sent an EPSV reply without a port: ") + quoted(reply->text));
                }
            } else if (reply->code == 500 || reply->code == 502) {
                extendedRefused = true;
            } else {
                return fail(peer + QStringLiteral(" refused passive mode (EPSV): ") + quoted(reply->text));
            }
        }
        if (!port) {
            auto reply = command("PASV");
            if (!reply) {
                return false;
            }
            if (reply->code != 227) {
                return fail(peer + QStringLiteral(" refused passive mode (PASV): ") + quoted(reply->text));
            }
            port = parsePasvPort(reply->text);
            if (!port) {
                return fail(peer + QStringLiteral(" sent a PASV reply without an address: ") + quoted(reply->text));
            }
        }
        channel.socket = std::make_unique<QTcpSocket>();
        channel.socket->connectToHost(control.peerAddress(), quint16(*port));
        if (!channel.socket->waitForConnected(connectWaitMs())) {
            return fail(QStringLiteral("Could not open the data connection to %1 (port %2): %3")
                            .arg(peer)
                            .arg(*port)
                            .arg(channel.socket->errorString()));
        }
        return true;
    }

    // Active mode: listen on the address the control connection uses and tell the server with
    // EPRT (IPv6, while the peer accepts it) or PORT.
    bool openActive(DataChannel& channel)
    {
        channel.listener = std::make_unique<QTcpServer>();
        const QHostAddress local = control.localAddress();
        if (!channel.listener->listen(local, 0)) {
            return fail(QStringLiteral("Could not listen for the data connection from %1: %2")
                            .arg(peer, channel.listener->errorString()));
        }
        const int port = channel.listener->serverPort();
        if (ipv6 && !extendedRefused) {
            QHostAddress unscoped = local;
            unscoped.setScopeId(QString());
            auto reply = command("EPRT", QStringLiteral("|2|%1|%2|").arg(unscoped.toString()).arg(port));
            if (!reply) {
                return false;
            }
            if (reply->code == 200) {
                return true;
            }
            if (reply->code != 500 && reply->code != 502) {
                return fail(peer + QStringLiteral(" refused active mode (EPRT): ") + quoted(reply->text));
            }
            extendedRefused = true;
        }
        bool isV4 = false;
        const quint32 v4 = local.toIPv4Address(&isV4);
        if (!isV4) {
            return fail(peer + QStringLiteral(" refused EPRT, and PORT cannot name the IPv6 address ") +
                        local.toString());
        }
        const QString argument = QStringLiteral("%1,%2,%3,%4,%5,%6")
                                     .arg((v4 >> 24) & 0xff)
                                     .arg((v4 >> 16) & 0xff)
                                     .arg((v4 >> 8) & 0xff)
                                     .arg(v4 & 0xff)
                                     .arg(port >> 8)
                                     .arg(port & 0xff);
        auto reply = command("PORT", argument);
        if (!reply) {
            return false;
        }
        if (reply->code != 200) {
            return fail(peer + QStringLiteral(" refused active mode (PORT): ") + quoted(reply->text));
        }
        return true;
    }

    // Active mode: the server connects after STOR. Only a connection from the server's own address is
    // taken; anyone else who finds the port is turned away.
    bool acceptActive(DataChannel& channel)
    {
        const QDeadlineTimer deadline = readDeadline();
        while (!deadline.hasExpired()) {
            if (!channel.listener->hasPendingConnections() &&
                !channel.listener->waitForNewConnection(waitMs(deadline))) {
                break;
            }
            std::unique_ptr<QTcpSocket> socket(channel.listener->nextPendingConnection());
            if (!socket) {
                continue;
            }
            if (socket->peerAddress().isEqual(control.peerAddress(), QHostAddress::TolerantConversion)) {
                socket->setParent(nullptr);
                channel.socket = std::move(socket);
                channel.listener->close();
                return true;
            }
            socket->abort();
        }
        return fail(peer + QStringLiteral(" did not open the data connection within %1 seconds.")
                               .arg(settings.readTimeoutMs / 1000.0));
    }

    bool sendFile(QFile& file, QTcpSocket& data, const QString& remoteName)
    {
        for (;;) {
            const QByteArray chunk = file.read(FileChunkBytes);
            if (chunk.isEmpty()) {
                if (file.error() != QFileDevice::NoError) {
                    return fail(QStringLiteral("Could not read %1: %2").arg(file.fileName(), file.errorString()));
                }
                break;
            }
            if (data.write(chunk) != chunk.size()) {
                return fail(QStringLiteral("The data connection to %1 broke while sending %2: %3")
                                .arg(peer, remoteName, data.errorString()));
            }
            while (data.bytesToWrite() > 0) {
                if (!data.waitForBytesWritten(readWaitMs())) {
                    const QString why = data.error() == QAbstractSocket::SocketTimeoutError
                                            ? QStringLiteral("nothing was taken within %1 seconds.")
                                                  .arg(settings.readTimeoutMs / 1000.0)
                                            : data.errorString();
                    return fail(QStringLiteral("The data connection to %1 broke while sending %2: %3")
                                    .arg(peer, remoteName, why));
                }
            }
        }
        data.disconnectFromHost();
        if (data.state() != QAbstractSocket::UnconnectedState) {
            data.waitForDisconnected(readWaitMs());
        }
        return true;
    }

    bool put(const QString& localPath, const QString& remoteName)
    {
        if (!isOpen()) {
            return fail(QStringLiteral("Not connected to an FTP server."));
        }
        if (holdsLineBreak(remoteName)) {
            return fail(QStringLiteral("Refused to store \"%1\" on %2: the file name holds a line break.")
                            .arg(remoteName.simplified(), peer));
        }
        QFile file(localPath);
        if (!file.open(QIODevice::ReadOnly)) {
            return fail(QStringLiteral("Could not open %1 for upload: %2").arg(localPath, file.errorString()));
        }

        DataChannel channel;
        if (!(settings.passive ? openPassive(channel) : openActive(channel))) {
            return false;
        }
        auto start = command("STOR", remoteName);
        if (!start) {
            return false;
        }
        if (start->code != 125 && start->code != 150) {
            return fail(peer + QStringLiteral(" refused to store %1: ").arg(remoteName) + quoted(start->text));
        }
        if (!settings.passive && !acceptActive(channel)) {
            control.abort(); // the server still waits to connect; the conversation is out of step
            return false;
        }
        const bool sent = sendFile(file, *channel.socket, remoteName);
        if (!sent) {
            channel.socket->abort();
        }
        const QString sendError = error;
        auto done = readReply();
        if (!done) {
            if (!sent) {
                error = sendError + QLatin1Char(' ') + error;
            }
            return false;
        }
        if (done->code != 226 && done->code != 250) {
            return fail(peer + QStringLiteral(" did not complete storing %1: ").arg(remoteName) + quoted(done->text));
        }
        if (!sent) {
            return fail(sendError);
        }
        return true;
    }
};

FtpClient::FtpClient() : d(std::make_unique<Impl>()) {}

FtpClient::~FtpClient()
{
    d->control.abort();
}

FtpClientSettings& FtpClient::settings()
{
    return d->settings;
}

bool FtpClient::connectAndLogin()
{
    return d->connectAndLogin();
}

bool FtpClient::changeDirectory(const QString& remoteDirectory)
{
    if (!d->isOpen()) {
        return d->fail(QStringLiteral("Not connected to an FTP server."));
    }
    auto reply = d->command("CWD", remoteDirectory);
    if (!reply) {
        return false;
    }
    if (reply->code != 200 && reply->code != 250) {
        return d->fail(d->peer + QStringLiteral(" could not change to the directory \"%1\": ").arg(remoteDirectory) +
                       quoted(reply->text));
    }
    return true;
}

bool FtpClient::put(const QString& localPath, const QString& remoteName)
{
    return d->put(localPath, remoteName);
}

qint64 FtpClient::size(const QString& remoteName)
{
    if (!d->isOpen()) {
        d->fail(QStringLiteral("Not connected to an FTP server."));
        return -1;
    }
    auto reply = d->command("SIZE", remoteName);
    if (!reply || reply->code != 213) {
        return -1;
    }
    bool ok = false;
    const qint64 value = reply->text.mid(4).trimmed().toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

bool FtpClient::connected() const
{
    // A peer that hung up is only noticed when the socket is looked at.
    if (d->isOpen() && d->control.bytesAvailable() == 0) {
        d->control.waitForReadyRead(0);
    }
    return d->isOpen();
}

void FtpClient::disconnect()
{
    if (d->isOpen()) {
        const int readTimeout = d->settings.readTimeoutMs;
        d->settings.readTimeoutMs = readTimeout > 0 ? qMin(readTimeout, QuitTimeoutMs) : QuitTimeoutMs;
        const QString keptError = d->error;
        if (d->send("QUIT")) {
            (void)d->readReply();
        }
        d->error = keptError;
        d->settings.readTimeoutMs = readTimeout;
    }
    d->control.abort();
    d->buffer.clear();
}

QString FtpClient::errorString() const
{
    return d->error;
}
