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
// - FtpStore runs STOR over such a connection; FtpRemoteFiles has SIZE, DELE, RNFR/RNTO, FEAT and the
//   listings; FtpListing reads MLSD and LIST lines.
// - FtpClient, below, strings these together: connect, log in, TYPE I and SYST; CWD and SIZE are
//   single commands and stay here (QUIT is the control connection's).

#include "FtpClient.h"

#include "FtpControlConnection.h"
#include "FtpDataConnection.h"
#include "FtpListing.h"
#include "FtpLogin.h"
#include "FtpStore.h"
#include "SecretWipe.h"

#include <QBuffer>
#include <QFile>

struct FtpClient::Impl
{
    FtpClientSettings settings;
    FtpControlConnection control{settings};
    bool localFault = false; // the last failure was on this machine (an unreadable file)
    int failureCode = -1;    // the reply that ended the last failed command (0: none came); -1: not known

    // Before a command: its failure has not happened yet.
    [[nodiscard]] bool begin();
    // After a failed command: the reply that ended it.
    bool failed();

    [[nodiscard]] bool requireConnection();
    // TYPE I, so that files arrive byte for byte, then SYST, which some servers and proxies expect.
    [[nodiscard]] bool prepareForTransfers();
    std::optional<QHash<QString, qint64>> listWith(const char* verb, bool mlsd, bool* unknown);
};

bool FtpClient::Impl::requireConnection()
{
    return control.isOpen() || control.fail(QStringLiteral("Not connected to an FTP server."));
}

bool FtpClient::Impl::begin()
{
    localFault = false;
    failureCode = -1;
    return requireConnection();
}

bool FtpClient::Impl::failed()
{
    failureCode = control.lastReplyCode();
    return false;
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
    // Only sent: whatever the answer (a refusal included), it is never used.
    return control.command("SYST").has_value();
}

std::optional<QHash<QString, qint64>> FtpClient::Impl::listWith(const char* verb, bool mlsd, bool* unknown)
{
    const auto bytes = FtpRetrieveListing(control, settings.passive, verb, unknown);
    if (!bytes) {
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(*bytes);
    int unparsed = 0;
    auto files = FilesOfListing(text, mlsd, &unparsed);
    // A listing of which nothing could be read is a form this client does not know; one bad line among
    // good ones (a device, an odd name) only loses that line.
    if (unparsed > 0 && files.isEmpty()) {
        control.fail(
            control.peer() +
            QStringLiteral(" lists the directory (%1) in a form this program cannot read.").arg(QLatin1String(verb)));
        return std::nullopt;
    }
    return files;
}

FtpClient::FtpClient() : d(std::make_unique<Impl>()) {}

FtpClient::~FtpClient()
{
    d->control.abort();
    WipeSecret(d->settings.password);
    WipeSecret(d->settings.proxyPassword);
}

FtpClientSettings& FtpClient::settings()
{
    return d->settings;
}

bool FtpClient::connectAndLogin()
{
    FtpControlConnection& control = d->control;
    d->localFault = false;
    d->failureCode = -1;
    if (control.isOpen()) {
        return control.fail(QStringLiteral("Already connected."));
    }
    control.abort();
    control.security() = FtpSecurity();
    const FtpTarget target = FtpTargetFor(d->settings);
    QString error;
    if (!FtpCheckTarget(d->settings, target, &error)) {
        d->localFault = true; // the settings are wrong: trying again cannot help
        return control.fail(error);
    }
    if (!control.open(target.host, target.port, target.peer)) {
        return false;
    }
    if (!FtpLogIn(control, d->settings)) {
        // The reply that ended the log-in (0 when the connection broke): a refused password must not
        // be tried again as if the failure could pass.
        d->failureCode = control.lastReplyCode();
        control.abort();
        return false;
    }
    return d->prepareForTransfers();
}

bool FtpClient::changeDirectory(const QString& remoteDirectory)
{
    d->failureCode = -1;
    if (!d->requireConnection()) {
        return false;
    }
    const auto reply = d->control.command("CWD", remoteDirectory);
    if (!reply) {
        return false;
    }
    if (reply->code != 200 && reply->code != 250) {
        d->failureCode = reply->code;
        return d->control.fail(d->control.peer() +
                               QStringLiteral(" could not change to the directory \"%1\": ").arg(remoteDirectory) +
                               QuotedReply(reply->text));
    }
    return true;
}

bool FtpClient::putBytes(const QByteArray& bytes, const QString& remoteName)
{
    if (!d->begin()) {
        return false;
    }
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    return FtpStoreFile(d->control, d->settings.passive, source, remoteName, remoteName) || d->failed();
}

bool FtpClient::putFile(const QString& localPath, const QString& remoteName)
{
    if (!d->begin()) {
        return false;
    }
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        d->localFault = true;
        return d->control.fail(QStringLiteral("Could not open %1 for upload: %2").arg(localPath, file.errorString()));
    }
    return FtpStoreFile(d->control, d->settings.passive, file, localPath, remoteName) || d->failed();
}

qint64 FtpClient::size(const QString& remoteName)
{
    if (!d->begin()) {
        return -1;
    }
    const qint64 size = FtpRemoteSize(d->control, remoteName);
    if (size < 0 && !d->control.isOpen()) {
        d->failed();
    }
    return size;
}

FtpRenameOutcome FtpClient::rename(const QString& from, const QString& to)
{
    if (!d->begin()) {
        return FtpRenameOutcome::Failed;
    }
    // The next file's passive port is asked for in the same write as the rename: its reply comes with
    // the rename's, and the next transfer saves a round trip. Only while the two go together (a pair
    // sent apart must have RNTO right after RNFR), and the reply is passed over when no transfer
    // follows.
    if (d->settings.passive && d->control.sendsPairsTogether()) {
        d->control.sendWithNextWrite(FtpDataConnection::passiveVerb(d->control));
    }
    const FtpRenameOutcome outcome = FtpRename(d->control, from, to, &d->failureCode, d->settings.notice);
    d->control.sendWithNextWrite(nullptr); // when nothing was sent
    if (outcome == FtpRenameOutcome::Renamed) {
        d->failureCode = -1;
    }
    return outcome;
}

bool FtpClient::sendsCommandsTogether() const
{
    return d->control.sendsPairsTogether();
}

std::vector<qint64> FtpClient::sizes(const QStringList& remoteNames)
{
    std::vector<qint64> sizes;
    if (remoteNames.size() < 2 || !d->control.sendsPairsTogether()) {
        for (const QString& name : remoteNames) {
            sizes.push_back(size(name));
        }
        return sizes;
    }
    QList<QPair<const char*, QString>> commands;
    for (const QString& name : remoteNames) {
        commands.append({"SIZE", name});
    }
    if (!d->begin() || !d->control.sendAllTogether(commands)) {
        return std::vector<qint64>(std::size_t(remoteNames.size()), -1);
    }
    for (qsizetype i = 0; i < remoteNames.size(); ++i) {
        sizes.push_back(FtpSizeInReply(d->control.isOpen() ? d->control.readReply() : std::nullopt));
    }
    if (!d->control.isOpen()) {
        d->failed();
    }
    return sizes;
}

std::vector<FtpRenameOutcome> FtpClient::renames(const QList<QPair<QString, QString>>& fromTo)
{
    std::vector<FtpRenameOutcome> outcomes;
    if (fromTo.size() < 2 || !d->control.sendsPairsTogether()) {
        for (const auto& [from, to] : fromTo) {
            outcomes.push_back(rename(from, to));
        }
        return outcomes;
    }
    if (!d->begin()) {
        return std::vector<FtpRenameOutcome>(std::size_t(fromTo.size()), FtpRenameOutcome::Failed);
    }
    QList<QPair<const char*, QString>> commands;
    for (const auto& [from, to] : fromTo) {
        commands.append({"RNFR", from});
        commands.append({"RNTO", to});
    }
    // As in rename(): the next transfer's port comes with the last rename's reply.
    if (d->settings.passive) {
        d->control.sendWithNextWrite(FtpDataConnection::passiveVerb(d->control));
    }
    const bool sent = d->control.sendAllTogether(commands);
    d->control.sendWithNextWrite(nullptr);
    for (const auto& [from, to] : fromTo) {
        outcomes.push_back(sent && d->control.isOpen()
                               ? FtpRenameReplies(d->control, from, to, &d->failureCode, d->settings.notice)
                               : FtpRenameOutcome::Failed);
    }
    if (!outcomes.empty() && outcomes.back() == FtpRenameOutcome::Renamed) {
        d->failureCode = -1;
    }
    return outcomes;
}

bool FtpClient::remove(const QString& remoteName)
{
    return d->begin() && (FtpRemoveFile(d->control, remoteName) || d->failed());
}

std::optional<QHash<QString, qint64>> FtpClient::listFiles()
{
    d->failureCode = -1;
    if (!d->requireConnection()) {
        return std::nullopt;
    }
    bool unknown = false;
    if (const std::optional<QString> facts = FtpMlstFacts(d->control)) {
        if (!FtpAskForListingFacts(d->control, *facts)) {
            return std::nullopt;
        }
        auto files = d->listWith("MLSD", true, &unknown);
        if (files || !d->control.isOpen() || !unknown) {
            return files;
        }
    }
    if (!d->control.isOpen()) {
        return std::nullopt;
    }
    return d->listWith("LIST", false, &unknown);
}

bool FtpClient::failureMayPass() const
{
    // A certificate that fails the checks fails the same way every time, and so does a TLS handshake
    // that failed or a greeting that never came.
    if (d->localFault || !d->control.security().refusedReason.isEmpty() || d->control.failureIsFinal()) {
        return false;
    }
    if (d->failureCode < 0 && !d->control.isOpen()) {
        return true; // the connection broke, or could not be made
    }
    const int code = d->failureCode >= 0 ? d->failureCode : d->control.lastReplyCode();
    switch (code) {
    case 421:
    case 425:
    case 426:
    case 450:
    case 451:
    case 452:
        return true;
    default:
        // A failure after a reply that was no refusal: the data connection broke or the file came out
        // short.
        return code < 400;
    }
}

bool FtpClient::connected()
{
    // A reply to a command sent ahead is no reply sent unasked.
    if (d->control.stillOpen() && d->control.settleAhead() && d->control.holdsUnreadBytes()) {
        d->control.endSessionOutOfStep(); // else the next command would read the reply sent unasked
    }
    return d->control.isOpen();
}

QString FtpClient::peer() const
{
    return d->control.peer();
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
