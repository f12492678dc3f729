/*
 * Runs one FTP control conversation over a Qt socket with blocking waits. open() picks a plain or
 * TLS socket, connects, encrypts at once for implicit TLS, then takes the greeting. The send
 * functions share one path: passOverAhead() reads the reply still due from a command sent ahead,
 * appendLine() builds the text and its log entries, and writeLines() sends the buffer. Replies
 * come back through readReplyWithin(). The caller must read one command's replies before sending
 * the next, or the two ends fall out of step. Faults that break the conversation go through
 * failAndClose(), which leaves the message in m_error.
 */
#include "FtpControlConnection.h"

#include "CodePage.h"
#include "FtpWaits.h"
#include "SecretWipe.h"
#include "TextHelpers.h"

#include <utility>

namespace {

// QUIT is a courtesy: never wait long for its answer.
constexpr int QuitTimeoutMs = 3000;

// A passive port opened ahead is used only this soon: servers close one left unused (pyftpdlib after
// 30 s, with a reply nobody asked for).
constexpr int AheadReplyUsableMs = 10000;

// Tests the protocol and the mapping, because an IPv4 peer reached through a dual-stack socket can
// also report the IPv6 protocol. toIPv4Address() sets the flag for such a mapped address.
bool isRealIpv6(const QHostAddress& address)
{
    bool isV4Mapped = false;
    address.toIPv4Address(&isV4Mapped);
    return address.protocol() == QAbstractSocket::IPv6Protocol && !isV4Mapped;
}

} // namespace

// Only a reference to settings is kept, so the object must outlive this connection, and a change
// made to it applies from its next use.
FtpControlConnection::FtpControlConnection(const FtpClientSettings& settings) : m_settings(settings) {}

// Resets what belongs to a single connection. What was learnt about sending pairs and STOR
// together is left alone, so a reconnection does not have to find it out again.
bool FtpControlConnection::open(const QString& host, int port, const QString& peer)
{
    m_peer = peer;
    m_failureFinal = false;
    m_extendedRefused = false;
    m_security = FtpSecurity();
    m_dataProtected = false;
    prepareSocket();
    if (!connectSocket(host, port)) {
        return false;
    }
    // Known only once connected; tryExtendedCommands() relies on it.
    m_peerIsIpv6 = isRealIpv6(m_socket->peerAddress());
    // With implicit TLS the server says nothing in clear text, so the handshake has to come before
    // the greeting is read.
    if (m_settings.encryption == FtpEncryption::Implicit && !handshake()) {
        return false;
    }
    return takeGreeting();
}

bool FtpControlConnection::startTls()
{
    // Must come before the handshake: bytes left in the reader would later be taken for a reply
    // that arrived encrypted.
    if (holdsUnreadBytes()) {
        return failAndClose(m_peer + QStringLiteral(" sent unencrypted data after agreeing to encrypt the "
                                                    "connection; the connection was closed."));
    }
    return handshake();
}

void FtpControlConnection::prepareSocket()
{
    const bool tlsWanted = m_settings.encryption != FtpEncryption::None;
    // Both true or both false means the socket at hand is already of the right kind and can be
    // used again.
    if (tlsWanted == (tlsSocket() != nullptr)) {
        return;
    }
    m_socket->abort();
    m_socket = tlsWanted ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    // The reader was attached to the old socket, which the assignment above destroyed, so it must
    // be given the new one before anything is read.
    m_replies.attach(*m_socket);
}

QSslSocket* FtpControlConnection::tlsSocket() const
{
    // The socket's own type records whether TLS may be used. The cast gives null for a plain
    // QTcpSocket, so no separate flag has to be kept in step.
    return qobject_cast<QSslSocket*>(m_socket.get());
}

bool FtpControlConnection::handshake()
{
    QSslSocket* const socket = tlsSocket();
    if (!socket) { // not reached: a connection that may be encrypted gets a TLS socket
        return failAndClose(QStringLiteral("Could not encrypt the connection to %1 (TLS).").arg(m_peer));
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_settings.certificateAuthorityFiles.isEmpty()) {
        QList<QSslCertificate> authorities;
        // m_error is handed over to receive the message, hence the plain abort() below rather than
        // failAndClose(), which would overwrite it. The failure is final because another try would
        // read the same files.
        if (!readCertificateAuthorities(m_settings.certificateAuthorityFiles, &authorities, &m_error)) {
            m_failureFinal = true;
            abort();
            return false;
        }
        // Given as a whole list, the system's authorities are no longer looked up when needed: they are
        // part of it.
        tls.setCaCertificates(tls.caCertificates() + QSslConfiguration::systemCaCertificates() + authorities);
    }
    // Keeps the session, so that data connections can resume it.
    tls.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    socket->setSslConfiguration(tls);
    m_certificateProblems.clear();
    // The signal arrives while waitForEncrypted() runs, the only time at which the errors can
    // still be ignored. The connection is removed after the wait because the socket may be used
    // again, and each further handshake would otherwise add one more handler.
    const QMetaObject::Connection check = QObject::connect(
        socket, &QSslSocket::sslErrors, [this](const QList<QSslError>& errors) { onCertificateProblems(errors); });
    socket->startClientEncryption();
    const bool ok = socket->waitForEncrypted(QtWaitMs(m_settings.readTimeoutMs));
    QObject::disconnect(check);
    // Taken before the result is looked at, since refuseCertificate() quotes the fingerprint of a
    // certificate that failed.
    const QSslCertificate certificate = socket->peerCertificate();
    if (!certificate.isNull()) {
        m_security.fingerprint = CertificateFingerprint(certificate);
    }
    if (!ok) {
        // When the certificate was accepted by its fingerprint, the recorded problems did not
        // cause the failure, so the socket's own error is reported below instead.
        if (!m_certificateProblems.isEmpty() && !m_security.trustedByFingerprint) {
            return refuseCertificate();
        }
        const bool timedOut = socket->error() == QAbstractSocket::SocketTimeoutError;
        const QString why = timedOut
                                ? QStringLiteral("no answer within %1 seconds.").arg(m_settings.readTimeoutMs / 1000.0)
                                : socket->errorString();
        // A peer that answers the handshake with something else, or not at all, does so every time
        // (implicit TLS against a plain port, a TLS version neither accepts); one that hangs up may
        // have failed for a passing cause.
        m_failureFinal = timedOut || socket->error() == QAbstractSocket::SslHandshakeFailedError ||
                         socket->error() == QAbstractSocket::SslInternalError;
        return failAndClose(QStringLiteral("Could not encrypt the connection to %1 (TLS): %2").arg(m_peer, why));
    }
    m_security.encrypted = true;
    m_security.protocol = TlsProtocolName(socket->sessionProtocol());
    log(QStringLiteral("* ") + m_security.description());
    return true;
}

// With VerifyPeer, Qt gives up the handshake unless ignoreSslErrors() is called from here. A
// matching fingerprint sets aside all the problems found, whether a wrong host name, an expired
// date or an unknown issuer, because it identifies this exact certificate.
void FtpControlConnection::onCertificateProblems(const QList<QSslError>& errors)
{
    m_certificateProblems = errors;
    const auto trusted = ParseFingerprint(m_settings.trustedCertificate);
    QSslSocket* const socket = tlsSocket();
    if (socket && trusted && *trusted == CertificateFingerprint(socket->peerCertificate())) {
        m_security.trustedByFingerprint = true;
        socket->ignoreSslErrors();
    }
}

// The reason and the fingerprint stay in m_security after the connection is dropped, until the
// next open(), so the caller can still show them. Without a readable trusted fingerprint in the
// settings, the message ends after the presented one.
bool FtpControlConnection::refuseCertificate()
{
    m_security.refusedReason = CertificateProblems(m_certificateProblems);
    QString message = QStringLiteral("The certificate of %1 is not trusted: %2. Its SHA-256 fingerprint is %3.")
                          .arg(m_peer, m_security.refusedReason, FingerprintForPeople(m_security.fingerprint));
    const auto trusted = ParseFingerprint(m_settings.trustedCertificate);
    if (trusted && m_settings.trustedCertificateJustGiven) {
        message += QStringLiteral(" The fingerprint given to trust is %1: it is not the fingerprint of the "
                                  "certificate the server presented.")
                       .arg(FingerprintForPeople(*trusted));
    } else if (trusted) {
        message += QStringLiteral(" The certificate trusted for this project has the fingerprint %1: the server now "
                                  "presents another one.")
                       .arg(FingerprintForPeople(*trusted));
    }
    return failAndClose(message);
}

bool FtpControlConnection::encrypted() const
{
    const QSslSocket* const socket = tlsSocket();
    return socket && socket->isEncrypted();
}

FtpSecurity& FtpControlConnection::security()
{
    return m_security;
}

const FtpSecurity& FtpControlConnection::security() const
{
    return m_security;
}

void FtpControlConnection::setDataProtected(bool on)
{
    m_dataProtected = on;
}

// The server's consent alone is not enough: data connections take their TLS settings and session
// from the control connection, so that must be encrypted too.
bool FtpControlConnection::dataProtected() const
{
    return m_dataProtected && encrypted();
}

QSslConfiguration FtpControlConnection::dataTlsConfiguration() const
{
    const QSslSocket* const socket = tlsSocket();
    return socket ? socket->sslConfiguration() : QSslConfiguration();
}

QSslCertificate FtpControlConnection::peerCertificate() const
{
    const QSslSocket* const socket = tlsSocket();
    return socket ? socket->peerCertificate() : QSslCertificate();
}

void FtpControlConnection::log(const QString& line) const
{
    if (m_settings.conversationLog) {
        m_settings.conversationLog(line);
    }
}

bool FtpControlConnection::connectSocket(const QString& host, int port)
{
    // port must already lie within 0 to 65535, as the cast keeps only the low 16 bits: 65557 would
    // become 21.
    m_socket->connectToHost(host, quint16(port));
    if (m_socket->waitForConnected(QtWaitMs(m_settings.connectTimeoutMs))) {
        return true;
    }
    // A state other than unconnected means the attempt was still under way when the wait ended,
    // which counts as a time-out whatever error the socket reports.
    const bool timedOut = m_socket->state() != QAbstractSocket::UnconnectedState ||
                          m_socket->error() == QAbstractSocket::SocketTimeoutError;
    const QString why =
        timedOut ? QStringLiteral("no connection within %1 seconds.").arg(m_settings.connectTimeoutMs / 1000.0)
                 : m_socket->errorString();
    return failAndClose(QStringLiteral("Could not connect to %1: %2").arg(m_peer, why));
}

bool FtpControlConnection::takeGreeting()
{
    const auto greeting = readReply();
    if (!greeting) {
        // readReply() has already closed the connection and set m_error, so the hint is appended
        // to that message. With implicit TLS chosen already, the hint would not apply.
        if (lastReadTimedOut() && m_settings.encryption != FtpEncryption::Implicit) {
            // Servers greet at once; one that accepts and waits is most likely waiting for the
            // client to begin TLS, and would wait as long on every try.
            m_failureFinal = true;
            m_error += QStringLiteral(" A server that sends no greeting may expect implicit TLS on this port "
                                      "(usually 990): choose implicit TLS for it, or check the port.");
        }
        return false;
    }
    // Only 220 will do: a 120 (ready later) or a 421 (not available) also ends the attempt.
    if (greeting->code != 220) {
        return failAndClose(m_peer + QStringLiteral(" did not greet with 220: ") + QuotedReply(greeting->text));
    }
    return true;
}

bool FtpControlConnection::isOpen() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

bool FtpControlConnection::stillOpen()
{
    // The zero wait lets Qt process a pending disconnection without blocking. It is skipped when
    // bytes are already waiting to be read.
    if (isOpen() && m_socket->bytesAvailable() == 0) {
        m_socket->waitForReadyRead(0);
    }
    return isOpen();
}

// Unread bytes can sit in two places: taken off the socket by the reader but not yet returned as a
// reply, or still in the socket's buffer.
bool FtpControlConnection::holdsUnreadBytes() const
{
    return m_replies.holdsUnreadBytes() || m_socket->bytesAvailable() > 0;
}

void FtpControlConnection::endSessionOutOfStep()
{
    // The bytes are there already: a reply cut short is not waited for long.
    const auto said = readReplyWithin(500);
    // If no whole reply could be read, m_error holds the message of that failed read and is quoted
    // instead.
    failAndClose(m_peer + QStringLiteral(" ended the session unasked: ") + (said ? QuotedReply(said->text) : m_error));
}

// Forgets the commands armed, sent ahead or kept along with the socket, so that no reply from this
// connection is awaited on the next one. m_error, m_security and the last reply code are kept for
// the caller.
void FtpControlConnection::abort()
{
    m_socket->abort();
    m_replies.clear();
    m_armed = m_ahead = m_keptVerb = nullptr;
    m_kept.reset();
}

// Stores the pointer, not a copy, so verb must stay valid until its reply is taken; a string
// literal does. A second call before the next write replaces the first verb.
void FtpControlConnection::sendWithNextWrite(const char* verb)
{
    m_armed = verb;
}

// Moves a command from sent (m_ahead) to answered (m_keptVerb and m_kept). The verb went last in
// its write, so the replies to the commands before it, including a transfer's closing one, must be
// read first; otherwise one of them would be kept as its reply.
bool FtpControlConnection::settleAhead()
{
    if (!m_ahead) {
        return isOpen();
    }
    const char* const verb = std::exchange(m_ahead, nullptr);
    m_kept = readReply();
    if (!m_kept) {
        return false;
    }
    m_keptVerb = verb;
    m_keptSince.start();
    return true;
}

// Uses up the kept reply whether it fits or not. A PASV reply read 4 seconds ago is returned to a
// caller asking for PASV; one read 12 seconds ago, or asked for as EPSV, is dropped, and the
// caller has to send the command itself.
std::optional<FtpReply> FtpControlConnection::takeAheadReply(const char* verb)
{
    if (!settleAhead() || !m_keptVerb) {
        return std::nullopt;
    }
    const bool usable = qstrcmp(m_keptVerb, verb) == 0 && !m_keptSince.hasExpired(AheadReplyUsableMs);
    m_keptVerb = nullptr;
    std::optional<FtpReply> kept = std::exchange(m_kept, std::nullopt);
    return usable ? kept : std::nullopt;
}

// Also disarms a verb not yet sent, which is why the send functions copy m_armed before calling
// this.
bool FtpControlConnection::passOverAhead()
{
    m_armed = nullptr;
    if (!settleAhead()) {
        return false;
    }
    m_keptVerb = nullptr;
    m_kept.reset();
    return true;
}

void FtpControlConnection::quit()
{
    if (isOpen()) {
        (void)passOverAhead();
    }
    // Asked again because reading the outstanding reply may have closed the connection.
    if (isOpen()) {
        const int readTimeout = m_settings.readTimeoutMs;
        // A read time-out of 0 or less means no limit, so it cannot simply go into qMin().
        // Settings of 60000 and 0 both give 3000, while 1000 stays 1000.
        const int timeout = readTimeout > 0 ? qMin(readTimeout, QuitTimeoutMs) : QuitTimeoutMs;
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
    QByteArray line;
    QStringList logged;
    const char* const armed = m_armed;
    // The order matters: the old reply is settled first, then the command is added, and the armed
    // verb goes last so that its reply follows the command's own. Any refusal returns before
    // something is logged or written.
    if (!passOverAhead() || !appendLine(verb, argument, &line, &logged) ||
        (armed && !appendLine(armed, QString(), &line, &logged))) {
        return false;
    }
    // From here the reply to the armed verb is due. Should the write fail, failAndClose() clears
    // this again.
    m_ahead = armed;
    for (const QString& entry : logged) {
        log(entry);
    }
    const bool written = writeLines(line, verb, timeoutMs);
    if (qstrcmp(verb, "PASS") == 0) {
        WipeSecret(line);
    }
    return written;
}

// With PASV armed, a pair RNFR and RNTO goes out as three lines. The caller reads two replies, and
// settleAhead() reads the third.
bool FtpControlConnection::sendTogether(const char* verb, const QString& argument, const char* nextVerb,
                                        const QString& nextArgument)
{
    QByteArray lines;
    QStringList logged;
    const char* const armed = m_armed;
    if (!passOverAhead() || !appendLine(verb, argument, &lines, &logged) ||
        !appendLine(nextVerb, nextArgument, &lines, &logged) ||
        (armed && !appendLine(armed, QString(), &lines, &logged))) {
        return false;
    }
    m_ahead = armed;
    for (const QString& entry : logged) {
        log(entry);
    }
    return writeLines(lines, verb, m_settings.readTimeoutMs);
}

bool FtpControlConnection::sendAllTogether(const QList<QPair<const char*, QString>>& commands)
{
    // Nothing is written for an empty list, so an armed verb stays armed for the next write.
    if (commands.isEmpty()) {
        return isOpen();
    }
    QByteArray lines;
    QStringList logged;
    const char* const armed = m_armed;
    if (!passOverAhead()) {
        return false;
    }
    for (const auto& [verb, argument] : commands) {
        if (!appendLine(verb, argument, &lines, &logged)) {
            return false;
        }
    }
    if (armed && !appendLine(armed, QString(), &lines, &logged)) {
        return false;
    }
    m_ahead = armed;
    for (const QString& entry : logged) {
        log(entry);
    }
    return writeLines(lines, commands.first().first, m_settings.readTimeoutMs);
}

bool FtpControlConnection::sendPairsApart()
{
    const bool first = !m_pairsApart;
    m_pairsApart = true;
    return first;
}

bool FtpControlConnection::appendLine(const char* verb, const QString& argument, QByteArray* lines, QStringList* logged)
{
    // The server would take the text after a line break for a further command. Nothing has been
    // written yet, so the connection can stay open.
    if (TextHelpers::holdsLineBreak(argument)) {
        return fail(QStringLiteral("Refused to send %1 to %2: the argument holds a line break.")
                        .arg(QLatin1String(verb), m_peer));
    }
    if (!isOpen()) {
        return failAndClose(m_peer + QStringLiteral(" closed the connection."));
    }
    *lines += verb;
    // Null and empty differ: a null argument gives "LIST", an empty one gives "LIST " with the
    // space.
    if (!argument.isNull()) {
        QByteArray encoded = CodePage::encode(argument);
        *lines += ' ';
        *lines += encoded;
        WipeSecret(encoded); // it may be a password
    }
    *lines += "\r\n";
    const bool secret = qstrcmp(verb, "PASS") == 0 && !argument.isNull();
    logged->append(QStringLiteral("> ") + QLatin1String(verb) +
                   (argument.isNull() ? QString() : QLatin1Char(' ') + (secret ? QStringLiteral("****") : argument)));
    return true;
}

bool FtpControlConnection::writeLines(const QByteArray& lines, const char* verb, int timeoutMs)
{
    m_socket->write(lines);
    QAbstractSocket* const socket = m_socket.get();
    // One wait may send only part of the buffer, so it repeats until nothing is left. The time-out
    // applies to each wait, not to the whole write.
    while (m_socket->bytesToWrite() > 0) {
        if (!socket->waitForBytesWritten(QtWaitMs(timeoutMs))) {
            return failAndClose(QStringLiteral("Could not send %1 to %2: %3")
                                    .arg(QLatin1String(verb), m_peer, m_socket->errorString()));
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
    m_lastReplyCode = reply ? reply->code : 0;
    if (!reply) {
        // A failed read always closes the connection: a reply arriving late would otherwise be
        // taken for the answer to the next command.
        failAndClose(m_peer + QLatin1Char(' ') + fault);
    } else if (m_settings.conversationLog) {
        m_settings.conversationLog(QStringLiteral("< ") + EscapedControlCharacters(reply->text));
    }
    return reply;
}

// Reads one reply only. After a preliminary one, such as 150 to a transfer, the caller must read
// the closing reply itself.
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
    return m_socket->peerAddress();
}

QHostAddress FtpControlConnection::localAddress() const
{
    return m_socket->localAddress();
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

// The acceptance noted so far was for EPSV. Clearing it makes storesWithPassive() false until the
// port request now used instead has been accepted as well.
void FtpControlConnection::noteExtendedCommandsRefused()
{
    m_extendedRefused = true;
    m_passiveAccepted = false;
}
