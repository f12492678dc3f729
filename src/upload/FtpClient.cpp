#include "FtpClient.h"

#include "FtpControlConnection.h"
#include "FtpLogin.h"
#include "FtpWaits.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <optional>

// The data connection of one transfer, set up over a control connection before the transfer command.
// Both modes keep the data connection to the machine at the other end of the control connection:
// - Passive (EPSV on IPv6, else or once refused PASV): only the port of the reply is taken, and the
//   connection goes to the control connection's peer address. A server (or anyone between) cannot
//   point the client at another machine, and servers behind NAT that announce a private address
//   still work.
// - Active (EPRT on IPv6, else or once refused PORT): listens on the control connection's local
//   address, and after the transfer command takes a connection only from the server's own address;
//   anyone else who finds the port is turned away.
// Failures are left in the control connection.
class FtpDataConnection
{
public:
    explicit FtpDataConnection(FtpControlConnection& control);
    ~FtpDataConnection();
    FtpDataConnection(const FtpDataConnection&) = delete;
    FtpDataConnection& operator=(const FtpDataConnection&) = delete;

    [[nodiscard]] bool openPassive();
    [[nodiscard]] bool openActive();
    // Active mode, after the transfer command: waits (up to the read time-out) for the server.
    [[nodiscard]] bool acceptFromServer();
    // The connected data socket: after openPassive(), or after acceptFromServer().
    QTcpSocket& socket();

private:
    // How the server answered EPSV or EPRT.
    enum class ExtendedAnswer
    {
        Accepted,
        Unknown, // 500 or 502: the server lacks the command; PASV / PORT are tried instead
        Failed,  // the message is in the control connection
    };

    ExtendedAnswer askEpsvPort(std::optional<int>* port);
    [[nodiscard]] bool askPasvPort(std::optional<int>* port);
    [[nodiscard]] bool connectToPort(int port);
    [[nodiscard]] bool listen(const QHostAddress& local);
    ExtendedAnswer announceWithEprt(const QHostAddress& local, int port);
    [[nodiscard]] bool announceWithPort(const QHostAddress& local, int port);

    FtpControlConnection& m_control;
    std::unique_ptr<QTcpSocket> m_socket;
    std::unique_ptr<QTcpServer> m_listener; // active mode: waits for the server to connect
};

namespace {

bool isUnknownCommand(int code)
{
    return code == 500 || code == 502;
}

// "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)": only the port is taken. Some servers on IPv6 write
// the address as it is ("(::1,195,80)"): the port is then the last two numbers before the parenthesis.
std::optional<int> parsePasvPort(const QString& text)
{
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

// "229 Entering Extended Passive Mode (|||port|)"
std::optional<int> parseEpsvPort(const QString& text)
{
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

// "h1,h2,h3,h4,p1,p2"
QString portArgument(quint32 v4, int port)
{
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg((v4 >> 24) & 0xff)
        .arg((v4 >> 16) & 0xff)
        .arg((v4 >> 8) & 0xff)
        .arg(v4 & 0xff)
        .arg(port >> 8)
        .arg(port & 0xff);
}

} // namespace

FtpDataConnection::FtpDataConnection(FtpControlConnection& control) : m_control(control) {}

FtpDataConnection::~FtpDataConnection() = default;

QTcpSocket& FtpDataConnection::socket()
{
    return *m_socket;
}

bool FtpDataConnection::openPassive()
{
    std::optional<int> port;
    if (m_control.tryExtendedCommands() && askEpsvPort(&port) == ExtendedAnswer::Failed) {
        return false;
    }
    if (!port && !askPasvPort(&port)) {
        return false;
    }
    return connectToPort(*port);
}

FtpDataConnection::ExtendedAnswer FtpDataConnection::askEpsvPort(std::optional<int>* port)
{
    const auto reply = m_control.command("EPSV");
    if (!reply) {
        return ExtendedAnswer::Failed;
    }
    if (isUnknownCommand(reply->code)) {
        m_control.noteExtendedCommandsRefused();
        return ExtendedAnswer::Unknown;
    }
    if (reply->code != 229) {
        m_control.fail(m_control.peer() + QStringLiteral(" refused passive mode (EPSV): ") + QuotedReply(reply->text));
        return ExtendedAnswer::Failed;
    }
    *port = parseEpsvPort(reply->text);
    if (!*port) {
        m_control.fail(m_control.peer() + QStringLiteral(" sent an EPSV reply without a port: ") +
                       QuotedReply(reply->text));
        return ExtendedAnswer::Failed;
    }
    return ExtendedAnswer::Accepted;
}

bool FtpDataConnection::askPasvPort(std::optional<int>* port)
{
    const auto reply = m_control.command("PASV");
    if (!reply) {
        return false;
    }
    if (reply->code != 227) {
        return m_control.fail(m_control.peer() + QStringLiteral(" refused passive mode (PASV): ") +
                              QuotedReply(reply->text));
    }
    *port = parsePasvPort(reply->text);
    if (!*port) {
        return m_control.fail(m_control.peer() + QStringLiteral(" sent a PASV reply without an address: ") +
                              QuotedReply(reply->text));
    }
    return true;
}

bool FtpDataConnection::connectToPort(int port)
{
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(m_control.peerAddress(), quint16(port));
    if (!m_socket->waitForConnected(QtWaitMs(m_control.connectTimeoutMs()))) {
        return m_control.fail(QStringLiteral("Could not open the data connection to %1 (port %2): %3")
                                  .arg(m_control.peer())
                                  .arg(port)
                                  .arg(m_socket->errorString()));
    }
    return true;
}

bool FtpDataConnection::openActive()
{
    const QHostAddress local = m_control.localAddress();
    if (!listen(local)) {
        return false;
    }
    const int port = m_listener->serverPort();
    if (m_control.tryExtendedCommands()) {
        const ExtendedAnswer answer = announceWithEprt(local, port);
        if (answer != ExtendedAnswer::Unknown) {
            return answer == ExtendedAnswer::Accepted;
        }
    }
    return announceWithPort(local, port);
}

bool FtpDataConnection::listen(const QHostAddress& local)
{
    m_listener = std::make_unique<QTcpServer>();
    if (!m_listener->listen(local, 0)) {
        return m_control.fail(QStringLiteral("Could not listen for the data connection from %1: %2")
                                  .arg(m_control.peer(), m_listener->errorString()));
    }
    return true;
}

FtpDataConnection::ExtendedAnswer FtpDataConnection::announceWithEprt(const QHostAddress& local, int port)
{
    QHostAddress unscoped = local;
    unscoped.setScopeId(QString());
    const auto reply = m_control.command("EPRT", QStringLiteral("|2|%1|%2|").arg(unscoped.toString()).arg(port));
    if (!reply) {
        return ExtendedAnswer::Failed;
    }
    if (reply->code == 200) {
        return ExtendedAnswer::Accepted;
    }
    if (!isUnknownCommand(reply->code)) {
        m_control.fail(m_control.peer() + QStringLiteral(" refused active mode (EPRT): ") + QuotedReply(reply->text));
        return ExtendedAnswer::Failed;
    }
    m_control.noteExtendedCommandsRefused();
    return ExtendedAnswer::Unknown;
}

bool FtpDataConnection::announceWithPort(const QHostAddress& local, int port)
{
    bool isV4 = false;
    const quint32 v4 = local.toIPv4Address(&isV4);
    if (!isV4) {
        return m_control.fail(m_control.peer() +
                              QStringLiteral(" refused EPRT, and PORT cannot name the IPv6 address ") +
                              local.toString());
    }
    const auto reply = m_control.command("PORT", portArgument(v4, port));
    if (!reply) {
        return false;
    }
    if (reply->code != 200) {
        return m_control.fail(m_control.peer() + QStringLiteral(" refused active mode (PORT): ") +
                              QuotedReply(reply->text));
    }
    return true;
}

bool FtpDataConnection::acceptFromServer()
{
    const QDeadlineTimer deadline = DeadlineAfter(m_control.readTimeoutMs());
    while (!deadline.hasExpired()) {
        if (!m_listener->hasPendingConnections() && !m_listener->waitForNewConnection(RemainingWaitMs(deadline))) {
            break;
        }
        std::unique_ptr<QTcpSocket> socket(m_listener->nextPendingConnection());
        if (!socket) {
            continue;
        }
        if (socket->peerAddress().isEqual(m_control.peerAddress(), QHostAddress::TolerantConversion)) {
            socket->setParent(nullptr);
            m_socket = std::move(socket);
            m_listener->close();
            return true;
        }
        socket->abort();
    }
    return m_control.fail(
        m_control.peer() +
        QStringLiteral(" did not open the data connection within %1 seconds.").arg(m_control.readTimeoutMs() / 1000.0));
}

// STOR of the local file at localPath under remoteName in the current remote directory, over a new
// data connection (passive or active). False with the message in the control connection, which stays
// usable unless the conversation fell out of step (a lost connection, or a server that never opened
// the data connection in active mode). A file that broke off while being sent is a failure even when
// the server reports it complete.
[[nodiscard]] bool FtpStoreFile(FtpControlConnection& control, bool passive, const QString& localPath,
                                const QString& remoteName);

namespace {

constexpr qint64 FileChunkBytes = 64 * 1024;

bool brokeWhileSending(FtpControlConnection& control, const QString& remoteName, const QString& why)
{
    return control.fail(
        QStringLiteral("The data connection to %1 broke while sending %2: %3").arg(control.peer(), remoteName, why));
}

bool writeChunk(FtpControlConnection& control, QTcpSocket& data, const QByteArray& chunk, const QString& remoteName)
{
    if (data.write(chunk) != chunk.size()) {
        return brokeWhileSending(control, remoteName, data.errorString());
    }
    while (data.bytesToWrite() > 0) {
        if (!data.waitForBytesWritten(QtWaitMs(control.readTimeoutMs()))) {
            const QString why =
                data.error() == QAbstractSocket::SocketTimeoutError
                    ? QStringLiteral("nothing was taken within %1 seconds.").arg(control.readTimeoutMs() / 1000.0)
                    : data.errorString();
            return brokeWhileSending(control, remoteName, why);
        }
    }
    return true;
}

// The whole file, then the end of the data connection, which tells the server the file is complete.
bool sendFile(FtpControlConnection& control, QFile& file, QTcpSocket& data, const QString& remoteName)
{
    for (;;) {
        const QByteArray chunk = file.read(FileChunkBytes);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                return control.fail(QStringLiteral("Could not read %1: %2").arg(file.fileName(), file.errorString()));
            }
            break;
        }
        if (!writeChunk(control, data, chunk, remoteName)) {
            return false;
        }
    }
    data.disconnectFromHost();
    if (data.state() != QAbstractSocket::UnconnectedState) {
        data.waitForDisconnected(QtWaitMs(control.readTimeoutMs()));
    }
    return true;
}

bool startStore(FtpControlConnection& control, const QString& remoteName)
{
    const auto start = control.command("STOR", remoteName);
    if (!start) {
        return false;
    }
    if (start->code != 125 && start->code != 150) {
        return control.fail(control.peer() + QStringLiteral(" refused to store %1: ").arg(remoteName) +
                            QuotedReply(start->text));
    }
    return true;
}

// Sends the file and reads the server's final reply, which is awaited even when sending failed: both
// failures are then told.
bool finishStore(FtpControlConnection& control, QFile& file, QTcpSocket& data, const QString& remoteName)
{
    const bool sent = sendFile(control, file, data, remoteName);
    if (!sent) {
        data.abort();
    }
    const QString sendError = control.error();
    const auto done = control.readReply();
    if (!done) {
        if (!sent) {
            control.setError(sendError + QLatin1Char(' ') + control.error());
        }
        return false;
    }
    if (done->code != 226 && done->code != 250) {
        return control.fail(control.peer() + QStringLiteral(" did not complete storing %1: ").arg(remoteName) +
                            QuotedReply(done->text));
    }
    if (!sent) {
        return control.fail(sendError);
    }
    return true;
}

} // namespace

bool FtpStoreFile(FtpControlConnection& control, bool passive, const QString& localPath, const QString& remoteName)
{
    if (HoldsLineBreak(remoteName)) {
        return control.fail(QStringLiteral("Refused to store \"%1\" on %2: the file name holds a line break.")
                                .arg(remoteName.simplified(), control.peer()));
    }
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return control.fail(QStringLiteral("Could not open %1 for upload: %2").arg(localPath, file.errorString()));
    }
    FtpDataConnection data(control);
    if (!(passive ? data.openPassive() : data.openActive())) {
        return false;
    }
    if (!startStore(control, remoteName)) {
        return false;
    }
    if (!passive && !data.acceptFromServer()) {
        control.abort(); // the server still waits to connect; the conversation is out of step
        return false;
    }
    return finishStore(control, file, data.socket(), remoteName);
}

struct FtpClient::Impl
{
    FtpClientSettings settings;
    FtpControlConnection control{settings};

    [[nodiscard]] bool requireConnection();
    // TYPE I, so that files arrive byte for byte, then SYST, which some servers and proxies expect.
    [[nodiscard]] bool prepareForTransfers();
};

bool FtpClient::Impl::requireConnection()
{
    return control.isOpen() || control.fail(QStringLiteral("Not connected to an FTP server."));
}

bool FtpClient::Impl::prepareForTransfers()
{
    const auto type = control.command("TYPE", QStringLiteral("I"));
    if (!type) {
        return false;
    }
    if (type->code != 200) {
        return control.failAndClose(control.peer() + QStringLiteral(" refused binary mode (TYPE I): ") +
                                    QuotedReply(type->text));
    }
    const auto syst = control.command("SYST");
    if (!syst) {
        return false;
    }
    if (syst->code != 200 && syst->code != 215 && syst->code != 500) {
        return control.failAndClose(control.peer() + QStringLiteral(" refused SYST: ") + QuotedReply(syst->text));
    }
    return true;
}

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
    FtpControlConnection& control = d->control;
    if (control.isOpen()) {
        return control.fail(QStringLiteral("Already connected."));
    }
    control.abort();
    const FtpTarget target = FtpTargetFor(d->settings);
    QString error;
    if (!FtpCheckTarget(d->settings, target, &error)) {
        return control.fail(error);
    }
    if (!control.open(target.host, target.port, target.peer)) {
        return false;
    }
    if (!FtpLogIn(control, d->settings)) {
        control.abort();
        return false;
    }
    return d->prepareForTransfers();
}

bool FtpClient::changeDirectory(const QString& remoteDirectory)
{
    if (!d->requireConnection()) {
        return false;
    }
    const auto reply = d->control.command("CWD", remoteDirectory);
    if (!reply) {
        return false;
    }
    if (reply->code != 200 && reply->code != 250) {
        return d->control.fail(d->control.peer() +
                               QStringLiteral(" could not change to the directory \"%1\": ").arg(remoteDirectory) +
                               QuotedReply(reply->text));
    }
    return true;
}

bool FtpClient::put(const QString& localPath, const QString& remoteName)
{
    return d->requireConnection() && FtpStoreFile(d->control, d->settings.passive, localPath, remoteName);
}

qint64 FtpClient::size(const QString& remoteName)
{
    if (!d->requireConnection()) {
        return -1;
    }
    const auto reply = d->control.command("SIZE", remoteName);
    if (!reply || reply->code != 213) {
        return -1;
    }
    bool ok = false;
    const qint64 value = reply->text.mid(4).trimmed().toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

bool FtpClient::connected() const
{
    return d->control.stillOpen();
}

void FtpClient::disconnect()
{
    d->control.quit();
}

QString FtpClient::errorString() const
{
    return d->control.error();
}
