#pragma once

#include "FtpReply.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <optional>

class FtpControlConnection;

// The data connection of one transfer, set up over a control connection before the transfer command.
// Both modes keep the data connection to the machine at the other end of the control connection:
// - Passive (PASV; EPSV first on IPv6, until the server refuses it): only the port of the reply is
//   taken, and the connection goes to the control connection's peer address. A server (or anyone
//   between) cannot point the client at another machine, and servers behind NAT that announce a
//   private address still work.
// - Active (PORT; EPRT first on IPv6, until the server refuses it): listens on the control
//   connection's local address, and after the transfer command takes a connection only from the
//   server's own address; anyone else who finds the port is turned away.
// When the control connection protects data (PROT P), the data connection is encrypted too: it
// resumes the control connection's TLS session (servers may refuse a data connection that does not,
// to know it comes from the same client), and must present the control connection's certificate.
// Failures are left in the control connection. Data sockets are made only here.
class FtpDataConnection
{
public:
    explicit FtpDataConnection(FtpControlConnection& control);
    ~FtpDataConnection();
    FtpDataConnection(const FtpDataConnection&) = delete;
    FtpDataConnection& operator=(const FtpDataConnection&) = delete;

    // The command openPassive() asks for a port with first: what a caller may send ahead
    // (FtpControlConnection::sendWithNextWrite), whose reply openPassive() then takes.
    static const char* passiveVerb(const FtpControlConnection& control);
    [[nodiscard]] bool openPassive();
    // openPassive() that, when it has to ask for a port (no reply sent ahead is kept), sends "STOR
    // remoteName" in the same write: the port's reply and the STOR's come one round trip later, not
    // two. *storeSent tells whether it went; its reply is then the caller's to read, and on failure
    // the conversation may be out of step (a STOR reply still to come).
    [[nodiscard]] bool openPassiveSendingStore(const QString& remoteName, bool* storeSent);
    [[nodiscard]] bool openActive();
    // Active mode, after the transfer command: waits (up to the read time-out) for the server.
    [[nodiscard]] bool acceptFromServer();
    // After the server accepted the transfer command (125/150), in both modes: acceptFromServer() in
    // active mode, then TLS when the data is protected. Servers start TLS on a data connection only
    // once the transfer is under way, so it cannot start sooner. On failure the server still waits
    // for the data connection: the conversation is out of step.
    [[nodiscard]] bool beginTransfer();
    // The connected data socket: after openPassive(), or after acceptFromServer().
    QTcpSocket& socket();
    // The server has sent all it will send: it closed the connection, or on an encrypted connection
    // it sent TLS's close_notify. The close_notify is the signed end of the data, so nothing can be
    // missing after it; vsftpd then keeps the connection open until the client ends it too, and only
    // then sends the transfer's final reply.
    bool serverEnded() const;
    // Waits up to timeoutMs (0 or less: no limit) for more data or the server's end; false when the
    // time passed without either.
    [[nodiscard]] bool waitForData(int timeoutMs);
    // Ends the data connection in order (FtpSocketClose.h), waiting up to the read time-out.
    void close();

private:
    // How the server answered EPSV or EPRT.
    enum class ExtendedAnswer
    {
        Accepted,
        Unknown, // 500 or 502: the server lacks the command; PASV / PORT are tried instead
        Failed,  // the message is in the control connection
    };

    std::optional<FtpReply> passiveReply(const char* verb);
    ExtendedAnswer askEpsvPort(std::optional<int>* port);
    [[nodiscard]] bool askPasvPort(std::optional<int>* port);
    [[nodiscard]] bool connectToPort(int port);
    [[nodiscard]] bool listen(const QHostAddress& local);
    ExtendedAnswer announceWithEprt(const QHostAddress& local, int port);
    [[nodiscard]] bool announceWithPort(const QHostAddress& local, int port);
    [[nodiscard]] bool encrypt();

    FtpControlConnection& m_control;
    // Plain TCP unless the data is protected (then an FtpDataSocket, a QSslSocket): making the first
    // QSslSocket loads the TLS library, which a plain connection has no use for.
    std::unique_ptr<QTcpSocket> m_socket;
    bool m_passive = true;
    QString m_storeAlong; // sent with the next port request, when one is sent
    bool m_storeSent = false;
    std::unique_ptr<QTcpServer> m_listener; // active mode: waits for the server to connect
};
