// How the FTP client is put together:
// - FtpControlConnection (FtpControlConnection.h) owns the control socket. It connects and takes the
//   greeting, sends commands (refusing arguments that hold a line break), reads replies through
//   FtpReplyReader (FtpReply.h, which caps line and reply sizes) and keeps the message of the last
//   failure, which every other piece leaves there. It also starts TLS on it (AUTH TLS or implicit) and checks the
//   server's certificate (FtpTls.h: fingerprints and the names of what was negotiated).
// - FtpLogin picks where to connect (the server or the proxy) and logs in by the proxy kind's
//   convention, asking for TLS first when the project wants it.
// - FtpDataConnection sets up one transfer's data connection, passive or active, always with the
//   machine at the other end of the control connection, encrypted when the control connection is.
// - FtpStore runs STOR over such a connection.
// - FtpClient, below, strings these together: connect, log in, TYPE I and SYST; CWD and SIZE are
//   single commands and stay here (QUIT is the control connection's).

#include "FtpClient.h"

#include "FtpControlConnection.h"
#include "FtpLogin.h"
#include "FtpStore.h"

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
    control.security() = FtpSecurity();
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

const FtpSecurity& FtpClient::security() const
{
    return d->control.security();
}
