#pragma once

#include "FtpClientSettings.h"
#include "FtpReply.h"
#include "FtpTls.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

// The control connection to a server (or a proxy in front of it): the socket, the commands written
// to it, the replies read from it, and the message of the last failure, which every part of the
// client leaves here. The control socket is made and used nowhere else. TLS starts here too (right
// after connecting for implicit TLS, after "234" to AUTH TLS otherwise), with the server's
// certificate checked against the system's authorities and the host name connected to, or else
// matched against the one certificate the project trusts.
class FtpControlConnection
{
public:
    // The time-outs are read from settings at each wait.
    explicit FtpControlConnection(const FtpClientSettings& settings);

    // Connects to host:port and takes the 220 greeting (with implicit TLS, after the TLS handshake).
    // peer is how messages name the other end.
    [[nodiscard]] bool open(const QString& host, int port, const QString& peer);
    bool isOpen() const;
    // Like isOpen(), but first looks at the socket without waiting: a peer that hung up is only
    // noticed then.
    bool stillOpen();
    // True when bytes came that no reply read yet has taken.
    bool holdsUnreadBytes() const;
    // For a peer that said something unasked between replies (mostly that it closes an idle session,
    // "421 ..."): the conversation is out of step. Drops the connection, with what the peer said as the
    // failure.
    void endSessionOutOfStep();
    // Drops the connection, and any reply bytes not yet read, at once.
    void abort();
    // QUIT when open, waiting a few seconds at most for the answer; then drops the connection. The
    // last failure's message stays as it was.
    void quit();

    // Sends "VERB argument" ("VERB" alone when argument is null). An argument holding a line break
    // is refused and the connection kept.
    [[nodiscard]] bool send(const char* verb, const QString& argument = QString());
    // Sends two commands in one write, without waiting for the first reply: both replies are then read
    // in order with readReply(). Only for a pair whose second command the server itself refuses when
    // the first failed (RNFR, RNTO: "503" to an RNTO without an accepted RNFR), so that nothing depends
    // on a reply the client has not seen yet. Saves a round trip. Nothing is sent (or logged) when
    // either argument is refused.
    [[nodiscard]] bool sendTogether(const char* verb, const QString& argument, const char* nextVerb,
                                    const QString& nextArgument);
    // Sends several commands in one write; their replies are then read in order with readReply(). The
    // same rule as for a pair: no command may depend on an earlier one's reply the client has not seen
    // (SIZE after SIZE, RNFR+RNTO pairs, PASV before STOR: a STOR whose PASV failed is refused by the
    // server itself). Nothing is sent (or logged) when any argument is refused.
    [[nodiscard]] bool sendAllTogether(const QList<QPair<const char*, QString>>& commands);
    // Whether STOR may go in the same write as its PASV/EPSV: once the port request it goes with was
    // accepted before (some servers queue a STOR that came without a port, and would then take the
    // next data connection for it), and until a server refuses a STOR sent that way.
    bool storesWithPassive() const { return !m_storeApart && m_passiveAccepted; }
    // The port request (passiveVerb) was accepted.
    void notePassiveAccepted() { m_passiveAccepted = true; }
    // True while no STOR sent with its PASV has been accepted yet: a refusal then may be the server's
    // objection to the pair, and the STOR is sent again alone.
    bool storeWithPassiveUnproven() const { return !m_storeWithPassiveSeen; }
    void noteStoreWithPassive(bool accepted) { (accepted ? m_storeWithPassiveSeen : m_storeApart) = true; }
    // False once a peer lost the second reply of a pair sent together (see sendTogether): some servers
    // and proxies read only the first command of a write. Kept across reconnections.
    bool sendsPairsTogether() const { return !m_pairsApart; }
    // From now on pairs go one command at a time. True the first time only.
    bool sendPairsApart();
    // Marks that a log-in went on in clear text; true the first time over all the connections, so that
    // an upload that reconnects tells it once.
    bool noteClearTextLogIn() { return !std::exchange(m_clearTextLogIn, true); }
    // Sends verb (a command without an argument, such as PASV) in the same write as the next command or
    // pair, so that its reply is on its way before it is needed: a round trip saved. Only for a command
    // whose effect nothing in that write depends on. Its reply is kept for takeAheadReply(); any other
    // command sent before that passes over it first, so that replies stay in step.
    void sendWithNextWrite(const char* verb);
    // The reply to a command sent with sendWithNextWrite(), when that command was verb and its reply
    // came within the time it may be used (a server closes an unused passive port after a while);
    // nothing otherwise (a reply that was not read because the connection failed included).
    std::optional<FtpReply> takeAheadReply(const char* verb);
    // Reads the reply to a command sent ahead, if one is still on its way, and keeps it; false when the
    // connection failed meanwhile.
    bool settleAhead();
    [[nodiscard]] std::optional<FtpReply> readReply();
    // True when the last read failed because no reply came within the read time-out.
    bool lastReadTimedOut() const { return m_replies.timedOut(); }
    // The last failure will repeat on every try: the TLS handshake failed (the two ends do not speak the
    // same protocol there), or a connection was accepted but never greeted (a port that waits for TLS).
    bool failureIsFinal() const { return m_failureFinal; }
    // send(), then readReply().
    [[nodiscard]] std::optional<FtpReply> command(const char* verb, const QString& argument = QString());

    // Records the message; false, so that a failing step can end with "return control.fail(...)".
    bool fail(const QString& message);
    // For a fault after which the conversation cannot go on (time-out, broken reply, lost
    // connection): also drops the connection, so that isOpen() tells the truth.
    bool failAndClose(const QString& message);
    const QString& error() const;
    void setError(const QString& message);

    // The code of the last reply read; 0 when the last read failed.
    int lastReplyCode() const { return m_lastReplyCode; }
    // Starts TLS on the open connection and checks the certificate (see the class comment). Any
    // bytes that came after the reply that accepted AUTH TLS are refused: they were not encrypted.
    [[nodiscard]] bool startTls();
    bool encrypted() const;
    FtpSecurity& security();
    const FtpSecurity& security() const;
    // Set once the server agreed to PROT P: every data connection is then encrypted.
    void setDataProtected(bool on);
    bool dataProtected() const;
    // For a data connection: the control connection's TLS settings with its session, which the data
    // connection resumes (servers may insist on it, to know that the data connection comes from the
    // same client), and the certificate the data connection must present.
    QSslConfiguration dataTlsConfiguration() const;
    QSslCertificate peerCertificate() const;

    const QString& peer() const;
    QHostAddress peerAddress() const;
    QHostAddress localAddress() const;
    int connectTimeoutMs() const;
    int readTimeoutMs() const;
    int listingTimeLimitMs() const { return m_settings.listingTimeLimitMs; }

    // The extended data-connection commands (EPSV, EPRT) are tried on IPv6 only, and only until the
    // server on this connection refuses them once.
    bool tryExtendedCommands() const;
    void noteExtendedCommandsRefused();

private:
    [[nodiscard]] bool sendWithin(const char* verb, const QString& argument, int timeoutMs);
    // Adds "VERB argument" and CR LF to lines (refusing an argument with a line break) and its line
    // for the conversation log to logged.
    [[nodiscard]] bool appendLine(const char* verb, const QString& argument, QByteArray* lines, QStringList* logged);
    [[nodiscard]] bool writeLines(const QByteArray& lines, const char* verb, int timeoutMs);
    [[nodiscard]] std::optional<FtpReply> readReplyWithin(int timeoutMs);
    [[nodiscard]] bool connectSocket(const QString& host, int port);
    [[nodiscard]] bool takeGreeting();
    [[nodiscard]] bool handshake();
    // Called while the certificate is checked: accepts it when it is the one the project trusts.
    void onCertificateProblems(const QList<QSslError>& errors);
    [[nodiscard]] bool refuseCertificate();
    void log(const QString& line) const;

    const FtpClientSettings& m_settings;
    // Makes the socket for the next connection: a QSslSocket only when this connection may be
    // encrypted. Making the first QSslSocket loads the TLS library (about 15 ms), which a plain
    // connection has no use for.
    void prepareSocket();
    // The socket as a TLS socket; null for a plain connection.
    QSslSocket* tlsSocket() const;

    std::unique_ptr<QTcpSocket> m_socket = std::make_unique<QTcpSocket>(); // plain TCP until TLS starts
    FtpReplyReader m_replies{*m_socket};
    QString m_error;
    QString m_peer;
    bool m_peerIsIpv6 = false; // a real IPv6 address, not an IPv4 one mapped into IPv6
    bool m_extendedRefused = false;
    bool m_pairsApart = false;
    bool m_storeApart = false;
    bool m_passiveAccepted = false; // the port request of the verb used now
    bool m_storeWithPassiveSeen = false;
    bool m_clearTextLogIn = false;
    bool m_failureFinal = false;
    const char* m_armed = nullptr;    // goes with the next write
    const char* m_ahead = nullptr;    // sent; its reply not read yet
    const char* m_keptVerb = nullptr; // its reply read and kept
    std::optional<FtpReply> m_kept;
    QElapsedTimer m_keptSince;
    [[nodiscard]] bool passOverAhead();
    int m_lastReplyCode = 0;
    FtpSecurity m_security;
    bool m_dataProtected = false;
    QList<QSslError> m_certificateProblems; // of the handshake under way
};
