#pragma once

#include "FtpClientSettings.h"

#include <QString>

class FtpControlConnection;

// Where the control connection goes: to the proxy when a proxy kind and a proxy host are set, else
// straight to the server. peer is how messages name the other end ("FTP server host:port", or
// "FTP proxy proxyhost:port for host:port").
struct FtpTarget
{
    QString host;
    int port = 0;
    QString peer;
};

FtpTarget FtpTargetFor(const FtpClientSettings& settings);

// The checks made before anything goes out: no text the log-in will send holds a line break, a host
// name is set, and the port is a TCP port. False with a message otherwise.
[[nodiscard]] bool FtpCheckTarget(const FtpClientSettings& settings, const FtpTarget& target, QString* error);

// Logs in after the greeting, by the convention of settings.proxyKind, between the TLS steps that
// settings.encryption asks for: AUTH TLS before (a server that refuses it is used in clear text only
// with "if offered", and security().sentInClear says so), PBSZ 0 and PROT P after.
// - None: USER/PASS with the server's account.
// - Transparent: the proxy's account first (when one is set), then the server's.
// - Site / Open: the proxy's account, "SITE host" / "OPEN host", then the server's account.
// - User Site: the proxy's account, then USER "user@host" with the server's password.
// - User Pass: one USER "user@proxyuser@host" and PASS "password@proxypassword" (the password alone
//   when the proxy has none).
// - HTTP proxy with FTP: not supported.
// The proxy's answer to SITE / OPEN is not checked: the log-in that follows tells. The password is
// never part of a message.
[[nodiscard]] bool FtpLogIn(FtpControlConnection& control, const FtpClientSettings& settings);
