#include "FtpStore.h"

#include "FtpControlConnection.h"
#include "FtpDataConnection.h"
#include "FtpWaits.h"
#include "TextHelpers.h"

#include <QFileDevice>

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
bool sendFile(FtpControlConnection& control, QIODevice& source, const QString& sourceName, QTcpSocket& data,
              const QString& remoteName)
{
    for (;;) {
        const QByteArray chunk = source.read(FileChunkBytes);
        if (chunk.isEmpty()) {
            const auto* const file = qobject_cast<const QFileDevice*>(&source);
            if (file && file->error() != QFileDevice::NoError) {
                return control.fail(QStringLiteral("Could not read %1: %2").arg(sourceName, file->errorString()));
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

// The reply to a STOR already sent.
bool storeStarted(FtpControlConnection& control, const QString& remoteName)
{
    const auto start = control.readReply();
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
bool finishStore(FtpControlConnection& control, QIODevice& source, const QString& sourceName, QTcpSocket& data,
                 const QString& remoteName)
{
    const bool sent = sendFile(control, source, sourceName, data, remoteName);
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

bool FtpStoreFile(FtpControlConnection& control, bool passive, QIODevice& source, const QString& sourceName,
                  const QString& remoteName)
{
    if (TextHelpers::holdsLineBreak(remoteName)) {
        return control.fail(QStringLiteral("Refused to store \"%1\" on %2: the file name holds a line break.")
                                .arg(remoteName.simplified(), control.peer()));
    }
    FtpDataConnection data(control);
    bool storeSent = false;
    const bool opened = !passive                      ? data.openActive()
                        : control.storesWithPassive() ? data.openPassiveSendingStore(remoteName, &storeSent)
                                                      : data.openPassive();
    if (!opened) {
        if (storeSent && control.isOpen()) {
            control.abort(); // the STOR's reply is still to come: the conversation is out of step
        }
        return false;
    }
    if (!storeSent && !control.send("STOR", remoteName)) {
        return false;
    }
    if (!storeStarted(control, remoteName)) {
        const int code = control.lastReplyCode();
        const bool outOfStep = code == 425 || (code >= 500 && code <= 503);
        if (storeSent && outOfStep && control.isOpen() && control.storeWithPassiveUnproven()) {
            // Maybe this server objects to a STOR in the write of its PASV (no data connection yet, bad
            // sequence): once alone, and so from now on. A refusal of the file itself is told as it is.
            control.noteStoreWithPassive(false);
            data.close();
            return FtpStoreFile(control, passive, source, sourceName, remoteName);
        }
        return false;
    }
    if (storeSent) {
        control.noteStoreWithPassive(true);
    }
    if (!data.beginTransfer()) {
        control.abort(); // the server still waits for the data connection; the conversation is out of step
        return false;
    }
    return finishStore(control, source, sourceName, data.socket(), remoteName);
}
