/*
 * Sets up, encrypts and ends the TCP connection that carries the bytes of one FTP transfer.
 * openPassive() asks the server for a port and connects to it, while openActive() listens first
 * and then tells the server where to connect. Once the server has accepted the transfer command,
 * beginTransfer() takes the incoming connection in active mode (m_passive remembers which mode was
 * opened) and starts TLS if the data is protected. After that the caller moves data through
 * socket(), learns of the server's end from waitForData() and serverEnded(), and finishes with
 * close(). The control connection supplies addresses, time-outs and TLS settings, and takes the
 * message when a step fails.
 */
#include "FtpDataConnection.h"

#include "FtpControlConnection.h"
#include "FtpSocketClose.h"
#include "FtpWaits.h"

#include <QRegularExpression>

#include <utility>

namespace {

// Only these two codes lead from EPSV to PASV or from EPRT to PORT. Another refusal, such as 501,
// ends the attempt.
bool isUnknownCommand(int code)
{
    return code == 500 || code == 502;
}

// "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)": only the port is taken. Some servers on IPv6 write
// the address as it is ("(::1,195,80)"): the port is then the last two numbers before the parenthesis.
std::optional<int> parsePasvPort(const QString& text)
{
    // Searched anywhere in the text, so the parentheses may be missing. Groups 1 to 4 hold the
    // address and are not read; 5 and 6 are the port's high and low byte.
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
    // With both bytes at most 255 and not both 0, the result lies between 1 and 65535, which
    // connectToPort() relies on.
    if (high > 255 || low > 255 || (high == 0 && low == 0)) {
        return std::nullopt;
    }
    // For "195,80" this gives 195 * 256 + 80 = 50000.
    return high * 256 + low;
}

// "229 Entering Extended Passive Mode (|||port|)"
std::optional<int> parseEpsvPort(const QString& text)
{
    // The delimiter may be a printable ASCII character other than the space, but it must be the
    // same one in all four places: "(|||50000|)" and "(!!!50000!)" both give 50000.
    static const QRegularExpression port(QStringLiteral("\\(([!-~])\\1\\1(\\d+)\\1\\)"));
    const auto match = port.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const int value = match.captured(2).toInt();
    // toInt() gives 0 for digits that do not fit an int, so the lower bound turns those away too.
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

// How long an encrypted data connection waits at a time while the server may have ended it: Qt 6.4
// notes TLS's close_notify only as an error (RemoteHostClosedError, the socket still connected), and
// a waitForReadyRead() under way when it comes goes on waiting for data that will never follow.
constexpr int TlsEndCheckMs = 20;

// The data socket. bytesToWrite() also counts the encrypted bytes not yet sent: QSslSocket counts
// only what waits to be encrypted, so a writer that waits until nothing is left and then closes would
// cut off the end of the file. An encrypted connection ends in order (FtpSocketClose.h).
class FtpDataSocket : public QSslSocket
{
public:
    explicit FtpDataSocket(QObject* parent = nullptr) : QSslSocket(parent)
    {
        // Once set, m_peerClosed stays set. It has to be caught from the signal, since state()
        // alone can still say connected after close_notify.
        connect(this, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError) {
                m_peerClosed = true;
            }
        });
    }

    // encrypt() sets this before the handshake, so the limit is in place by the time
    // disconnectFromHost() can take its orderly path, which needs an encrypted socket.
    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }

    // The server sent close_notify, or closed the connection.
    bool peerClosed() const { return m_peerClosed; }

    qint64 bytesToWrite() const override { return QSslSocket::bytesToWrite() + encryptedBytesToWrite(); }

    // Blocks, unlike the base class: it sends what is left, ends the connection, then hands the
    // kept descriptor to FinishClosing(). A socket that is not encrypted or no longer connected
    // goes straight to the base class.
    void disconnectFromHost() override
    {
        // Qt calls this again while closing: only the first call takes the orderly way.
        if (!isEncrypted() || state() != ConnectedState || m_closing) {
            QSslSocket::disconnectFromHost();
            return;
        }
        // Set before the waits and the base call, so that a nested call passes through instead of
        // starting the sequence again.
        m_closing = true;
        // Ends when nothing is left to send, or when a wait fails or times out. The time-out holds
        // for each wait, not for the loop, so a slow server that keeps taking data may need longer
        // in total.
        while (bytesToWrite() > 0 && waitForBytesWritten(QtWaitMs(m_timeoutMs))) {
        }
        // The descriptor has to be taken before the base class disconnects: afterwards
        // socketDescriptor() no longer names the connection.
        const qintptr kept = KeepSocketOpen(socketDescriptor());
        QSslSocket::disconnectFromHost();
        // The base call may have finished already; only a socket still closing has something to
        // wait for.
        if (state() != UnconnectedState) {
            QSslSocket::waitForDisconnected(QtWaitMs(m_timeoutMs));
        }
        FinishClosing(kept, m_timeoutMs);
    }

private:
    int m_timeoutMs = 0;
    bool m_closing = false;
    bool m_peerClosed = false;
};

// A socket for a data connection: one that can start TLS when the data is protected.
std::unique_ptr<QTcpSocket> makeDataSocket(bool tls, QObject* parent = nullptr)
{
    if (tls) {
        return std::make_unique<FtpDataSocket>(parent);
    }
    return std::make_unique<QTcpSocket>(parent);
}

// Hands out each connection as a socket made by makeDataSocket(), so that TLS can start on it when the
// data is protected.
class TlsCapableListener : public QTcpServer
{
public:
    explicit TlsCapableListener(bool tls) : m_tls(tls) {}

protected:
    // QTcpServer calls this for each connection it accepts; its own version would make a plain
    // QTcpSocket, on which TLS cannot start. The listener is the socket's parent until
    // acceptFromServer() takes it over. If the descriptor cannot be adopted, the socket is deleted
    // here and nothing is queued.
    void incomingConnection(qintptr descriptor) override
    {
        auto socket = makeDataSocket(m_tls, this);
        if (socket->setSocketDescriptor(descriptor)) {
            addPendingConnection(socket.release());
        }
    }

private:
    bool m_tls;
};

} // namespace

// Only a reference is kept: the control connection has to outlive this object.
FtpDataConnection::FtpDataConnection(FtpControlConnection& control) : m_control(control) {}

FtpDataConnection::~FtpDataConnection() = default;

// m_socket is null until connectToPort() or acceptFromServer() sets it. serverEnded(),
// waitForData() and close() use it unchecked as well, so the same order of calls holds for them.
QTcpSocket& FtpDataConnection::socket()
{
    return *m_socket;
}

// Tells nothing about bytes already received: they may still wait in the socket's buffer and have
// to be read even when this is true.
bool FtpDataConnection::serverEnded() const
{
    const auto* const tls = dynamic_cast<const FtpDataSocket*>(m_socket.get());
    return m_socket->state() != QAbstractSocket::ConnectedState || (tls && tls->peerClosed());
}

bool FtpDataConnection::waitForData(int timeoutMs)
{
    const QDeadlineTimer deadline = DeadlineAfter(timeoutMs);
    // On a plain socket the close itself ends the wait. An error other than the time-out therefore
    // counts as the server's end, and the caller finds out more from the socket.
    if (!dynamic_cast<FtpDataSocket*>(m_socket.get())) {
        return m_socket->waitForReadyRead(QtWaitMs(timeoutMs)) ||
               m_socket->error() != QAbstractSocket::SocketTimeoutError;
    }
    // Waits in short slices and looks for the server's end after each one. A limit of 50 ms is
    // spent as about 20, 20 and 10 ms. Without a limit, remaining is negative and the 20 ms slices
    // go on until data or the end comes.
    for (;;) {
        const int remaining = RemainingWaitMs(deadline);
        const int slice = remaining < 0 ? TlsEndCheckMs : qMin(remaining, TlsEndCheckMs);
        if (m_socket->waitForReadyRead(slice) || serverEnded()) {
            return true;
        }
        // Tested after the wait, so the socket is looked at once even if the time is already up.
        if (deadline.hasExpired()) {
            return false;
        }
    }
}

void FtpDataConnection::close()
{
    // A virtual call: an encrypted FtpDataSocket does its whole orderly closing in here. A plain
    // socket may only have begun to close, and the wait below gives it time to send what it still
    // holds.
    m_socket->disconnectFromHost();
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_socket->waitForDisconnected(QtWaitMs(m_control.readTimeoutMs()));
    }
}

// Has to match the verb openPassive() tries first, because passiveReply() looks up a reply sent
// ahead by its verb.
const char* FtpDataConnection::passiveVerb(const FtpControlConnection& control)
{
    return control.tryExtendedCommands() ? "EPSV" : "PASV";
}

bool FtpDataConnection::openPassive()
{
    m_passive = true;
    std::optional<int> port;
    if (m_control.tryExtendedCommands() && askEpsvPort(&port) == ExtendedAnswer::Failed) {
        return false;
    }
    // port is still empty when EPSV was not tried or the server does not know it. After an
    // accepted EPSV it is set, and PASV is not sent.
    if (!port && !askPasvPort(&port)) {
        return false;
    }
    return connectToPort(*port);
}

bool FtpDataConnection::openPassiveSendingStore(const QString& remoteName, bool* storeSent)
{
    // The name travels to passiveReply() through this member. It is cleared after openPassive(),
    // so that a later plain openPassive() cannot send a STOR left over from here.
    m_storeAlong = remoteName;
    m_storeSent = false;
    const bool opened = openPassive();
    m_storeAlong.clear();
    *storeSent = m_storeSent;
    return opened;
}

// The reply to verb: the one sent ahead with the last command (FtpControlConnection::sendWithNextWrite),
// else a new command's (with the STOR to send along, once).
std::optional<FtpReply> FtpDataConnection::passiveReply(const char* verb)
{
    // On this path no STOR goes out: m_storeSent stays false, which tells the caller to send it.
    if (auto ahead = m_control.takeAheadReply(verb)) {
        return ahead;
    }
    if (!m_control.isOpen()) {
        return std::nullopt;
    }
    if (m_storeAlong.isEmpty()) {
        return m_control.command(verb);
    }
    // Taking the name also empties the member, so a second port request within the same
    // openPassive() cannot send the STOR again.
    const QString name = std::exchange(m_storeAlong, QString());
    if (!m_control.sendAllTogether({{verb, QString()}, {"STOR", name}})) {
        return std::nullopt;
    }
    m_storeSent = true;
    // Reads the reply to the port request only, as the replies come in the order of the commands.
    return m_control.readReply();
}

// *port holds a value only when this returns Accepted. Unknown leaves no message, since the caller
// goes on with PASV; Failed means the attempt is over.
FtpDataConnection::ExtendedAnswer FtpDataConnection::askEpsvPort(std::optional<int>* port)
{
    const auto reply = passiveReply("EPSV");
    if (!reply) {
        return ExtendedAnswer::Failed;
    }
    if (isUnknownCommand(reply->code)) {
        m_control.noteExtendedCommandsRefused();
        // Going on to PASV is possible only when EPSV went out alone.
        if (m_storeSent) {
            // The STOR sent with it may wait on the server for a data connection: out of step.
            m_control.fail(m_control.peer() + QStringLiteral(" refused passive mode (EPSV): ") +
                           QuotedReply(reply->text));
            return ExtendedAnswer::Failed;
        }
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
    m_control.notePassiveAccepted();
    return ExtendedAnswer::Accepted;
}

bool FtpDataConnection::askPasvPort(std::optional<int>* port)
{
    const auto reply = passiveReply("PASV");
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
    m_control.notePassiveAccepted();
    return true;
}

bool FtpDataConnection::connectToPort(int port)
{
    m_socket = makeDataSocket(m_control.dataProtected());
    // Both parsers return only ports from 1 to 65535, so the cast to quint16 loses nothing.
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
    m_passive = false;
    const QHostAddress local = m_control.localAddress();
    // Listening comes before the announcement: the server may connect as soon as it knows the
    // port, and the port is known only once the listener has one.
    if (!listen(local)) {
        return false;
    }
    const int port = m_listener->serverPort();
    if (m_control.tryExtendedCommands()) {
        const ExtendedAnswer answer = announceWithEprt(local, port);
        // Only Unknown goes on to PORT. After Failed the message is already set, and a second
        // command would not help.
        if (answer != ExtendedAnswer::Unknown) {
            return answer == ExtendedAnswer::Accepted;
        }
    }
    return announceWithPort(local, port);
}

bool FtpDataConnection::listen(const QHostAddress& local)
{
    m_listener = std::make_unique<TlsCapableListener>(m_control.dataProtected());
    // Port 0 lets the system pick a free port, which openActive() then reads from serverPort().
    if (!m_listener->listen(local, 0)) {
        return m_control.fail(QStringLiteral("Could not listen for the data connection from %1: %2")
                                  .arg(m_control.peer(), m_listener->errorString()));
    }
    return true;
}

FtpDataConnection::ExtendedAnswer FtpDataConnection::announceWithEprt(const QHostAddress& local, int port)
{
    // A scope such as "%eth0" names a network interface of this machine and means nothing to the
    // server. fe80::1%eth0 with port 50000 is sent as "|2|fe80::1|50000|", where 2 stands for
    // IPv6.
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
    // One deadline covers all attempts, so connections from elsewhere do not lengthen the wait.
    const QDeadlineTimer deadline = DeadlineAfter(m_control.readTimeoutMs());
    while (!deadline.hasExpired()) {
        // Connections already queued are taken first; waiting then would be for yet another one.
        if (!m_listener->hasPendingConnections() && !m_listener->waitForNewConnection(RemainingWaitMs(deadline))) {
            break;
        }
        std::unique_ptr<QTcpSocket> socket(m_listener->nextPendingConnection());
        // Happens when incomingConnection() could not adopt a descriptor: the wait ended but
        // nothing was queued.
        if (!socket) {
            continue;
        }
        if (socket->peerAddress().isEqual(m_control.peerAddress(), QHostAddress::TolerantConversion)) {
            // The listener must stop being the parent before m_socket owns the socket: m_listener
            // is destroyed before m_socket and would delete its child, which m_socket would then
            // delete again.
            socket->setParent(nullptr);
            m_socket = std::move(socket);
            m_listener->close();
            return true;
        }
        // Drops the stranger at once, without an orderly close that would use up the remaining
        // time.
        socket->abort();
    }
    return m_control.fail(
        m_control.peer() +
        QStringLiteral(" did not open the data connection within %1 seconds.").arg(m_control.readTimeoutMs() / 1000.0));
}

bool FtpDataConnection::beginTransfer()
{
    // TLS needs a connected socket, so the server's connection is accepted first. In passive mode
    // it has been there since openPassive().
    if (!m_passive && !acceptFromServer()) {
        return false;
    }
    return !m_control.dataProtected() || encrypt();
}

bool FtpDataConnection::encrypt()
{
    // Made as an FtpDataSocket whenever the data is protected (makeDataSocket).
    auto* const socket = dynamic_cast<FtpDataSocket*>(m_socket.get());
    if (!socket) {
        return m_control.fail(
            QStringLiteral("Could not encrypt the data connection to %1 (TLS).").arg(m_control.peer()));
    }
    QSslConfiguration tls = m_control.dataTlsConfiguration();
    // The certificate was checked on the control connection; here it only has to be the same one.
    tls.setPeerVerifyMode(QSslSocket::QueryPeer);
    // The configuration has to be set before startClientEncryption(), as the handshake uses what
    // is set when it starts.
    socket->setSslConfiguration(tls);
    socket->setTimeoutMs(m_control.readTimeoutMs());
    socket->startClientEncryption();
    if (!socket->waitForEncrypted(QtWaitMs(m_control.readTimeoutMs()))) {
        const QString why = socket->error() == QAbstractSocket::SocketTimeoutError
                                ? QStringLiteral("no answer within %1 seconds.").arg(m_control.readTimeoutMs() / 1000.0)
                                : socket->errorString();
        return m_control.fail(
            QStringLiteral("Could not encrypt the data connection to %1 (TLS): %2").arg(m_control.peer(), why));
    }
    // QueryPeer lets the handshake succeed whatever the certificate is, so this comparison is what
    // ties the data connection to the server of the control connection. It runs before
    // beginTransfer() returns, so no file data has passed yet.
    if (socket->peerCertificate() != m_control.peerCertificate()) {
        socket->abort();
        return m_control.fail(m_control.peer() + QStringLiteral(" presented another certificate on the data "
                                                                "connection than on the control connection."));
    }
    return true;
}
