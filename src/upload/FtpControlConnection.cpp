/*
 * Keeps one command and reply conversation over a blocking socket. open() connects and accepts the
 * greeting; after that command() pairs each line sent with the reply read for it, so a reply left
 * unread would be taken for the answer to the next command. Sending and reading both have variants
 * with an explicit timeout, which quit() uses to keep its farewell short. Failures leave their
 * text in m_error, and those that make the conversation unusable also drop the socket through
 * failAndClose().
 */
#include "FtpControlConnection.h"

#include "CodePage.h"
#include "FtpWaits.h"

namespace {

// QUIT is a courtesy: never wait long for its answer.
constexpr int QuitTimeoutMs = 3000;

// A dual-stack socket can report an IPv4 peer in IPv4-mapped IPv6 form. toIPv4Address() sets the
// flag for such an address, which therefore counts as IPv4 here.
bool isRealIpv6(const QHostAddress& address)
{
    bool isV4Mapped = false;
    address.toIPv4Address(&isV4Mapped);
    return address.protocol() == QAbstractSocket::IPv6Protocol && !isV4Mapped;
}

} // namespace

// A CR or LF inside an argument would end the command early and make the rest a command of its
// own. A NUL character counts as a line break too.
bool HoldsLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

FtpControlConnection::FtpControlConnection(const FtpClientSettings& settings) : m_settings(settings) {}

bool FtpControlConnection::open(const QString& host, int port, const QString& peer)
{
    m_peer = peer;
    // A refusal holds for one connection only, so a new one may try the extended commands again.
    m_extendedRefused = false;
    if (!connectSocket(host, port)) {
        return false;
    }
    m_peerIsIpv6 = isRealIpv6(m_socket.peerAddress());
    return takeGreeting();
}

bool FtpControlConnection::connectSocket(const QString& host, int port)
{
    m_socket.connectToHost(host, quint16(port));
    if (m_socket.waitForConnected(QtWaitMs(m_settings.connectTimeoutMs))) {
        return true;
    }
    // Built before failAndClose(), whose abort() resets the socket. Dividing by 1000.0 keeps
    // fractions: 1500 ms reads as 1.5 seconds.
    const QString why =
        m_socket.error() == QAbstractSocket::SocketTimeoutError
            ? QStringLiteral("no connection within %1 seconds.").arg(m_settings.connectTimeoutMs / 1000.0)
            : m_socket.errorString();
    return failAndClose(QStringLiteral("Could not connect to %1: %2").arg(m_peer, why));
}

bool FtpControlConnection::takeGreeting()
{
    const auto greeting = readReply();
    if (!greeting) {
        return false;
    }
    if (greeting->code != 220) {
        return failAndClose(m_peer + QStringLiteral(" did not greet with 220: ") + QuotedReply(greeting->text));
    }
    return true;
}

bool FtpControlConnection::isOpen() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

bool FtpControlConnection::stillOpen()
{
    // Without a running event loop the socket notices a close by the other end only while it is
    // waited on; a wait of 0 ms checks without blocking.
    if (isOpen() && m_socket.bytesAvailable() == 0) {
        m_socket.waitForReadyRead(0);
    }
    return isOpen();
}

void FtpControlConnection::abort()
{
    m_socket.abort();
    // Leftovers of the old conversation must not be read as replies on the next connection.
    m_replies.clear();
}

void FtpControlConnection::quit()
{
    if (isOpen()) {
        const int readTimeout = m_settings.readTimeoutMs;
        // A read timeout of 60000 gives 3000, one of 1000 stays 1000, and 0 (no limit) also gives
        // 3000.
        const int timeout = readTimeout > 0 ? qMin(readTimeout, QuitTimeoutMs) : QuitTimeoutMs;
        // A failed QUIT must not replace the message of the failure that led to closing.
        const QString keptError = m_error;
        if (sendWithin("QUIT", QString(), timeout)) {
            (void)readReplyWithin(timeout);
        }
        m_error = keptError;
    }
    abort();
}

bool FtpControlConnection::send(const char* verb, const QString& argument)
{
    return sendWithin(verb, argument, m_settings.readTimeoutMs);
}

bool FtpControlConnection::sendWithin(const char* verb, const QString& argument, int timeoutMs)
{
    // Checked before anything is written, so this refusal leaves the connection open and usable.
    if (HoldsLineBreak(argument)) {
        return fail(QStringLiteral("Refused to send %1 to %2: the argument holds a line break.")
                        .arg(QLatin1String(verb), m_peer));
    }
    if (!isOpen()) {
        return failAndClose(m_peer + QStringLiteral(" closed the connection."));
    }
    QByteArray line(verb);
    // A null argument sends the verb alone ("QUIT"); an empty but non-null one still adds the
    // space.
    if (!argument.isNull()) {
        line += ' ' + CodePage::encode(argument);
    }
    if (m_settings.conversationLog) {
        const bool secret = qstrcmp(verb, "PASS") == 0 && !argument.isNull();
        m_settings.conversationLog(QStringLiteral("> ") + QLatin1String(verb) +
                                   (argument.isNull() ? QString()
                                                      : QLatin1Char(' ') + (secret ? QStringLiteral("****") : argument)));
    }
    line += "\r\n";
    m_socket.write(line);
    // The timeout starts anew with each wait, so it limits a stall, not the whole sending.
    while (m_socket.bytesToWrite() > 0) {
        if (!m_socket.waitForBytesWritten(QtWaitMs(timeoutMs))) {
            return failAndClose(
                QStringLiteral("Could not send %1 to %2: %3").arg(QLatin1String(verb), m_peer, m_socket.errorString()));
        }
    }
    return true;
}

std::optional<FtpReply> FtpControlConnection::readReply()
{
    return readReplyWithin(m_settings.readTimeoutMs);
}

std::optional<FtpReply> FtpControlConnection::readReplyWithin(int timeoutMs)
{
    QString fault;
    auto reply = m_replies.read(timeoutMs, &fault);
    // 0 stands for no reply, so an earlier code never outlives a failed read.
    m_lastReplyCode = reply ? reply->code : 0;
    if (!reply) {
        failAndClose(m_peer + QLatin1Char(' ') + fault);
    } else if (m_settings.conversationLog) {
        m_settings.conversationLog(QStringLiteral("< ") + EscapedControlCharacters(reply->text));
    }
    return reply;
}

std::optional<FtpReply> FtpControlConnection::command(const char* verb, const QString& argument)
{
    if (!send(verb, argument)) {
        return std::nullopt;
    }
    return readReply();
}

bool FtpControlConnection::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool FtpControlConnection::failAndClose(const QString& message)
{
    abort();
    return fail(message);
}

const QString& FtpControlConnection::error() const
{
    return m_error;
}

void FtpControlConnection::setError(const QString& message)
{
    m_error = message;
}

const QString& FtpControlConnection::peer() const
{
    return m_peer;
}

QHostAddress FtpControlConnection::peerAddress() const
{
    return m_socket.peerAddress();
}

QHostAddress FtpControlConnection::localAddress() const
{
    return m_socket.localAddress();
}

int FtpControlConnection::connectTimeoutMs() const
{
    return m_settings.connectTimeoutMs;
}

int FtpControlConnection::readTimeoutMs() const
{
    return m_settings.readTimeoutMs;
}

bool FtpControlConnection::tryExtendedCommands() const
{
    return m_peerIsIpv6 && !m_extendedRefused;
}

void FtpControlConnection::noteExtendedCommandsRefused()
{
    m_extendedRefused = true;
}
