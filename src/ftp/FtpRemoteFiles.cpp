#include "FtpRemoteFiles.h"

#include "FtpControlConnection.h"
#include "FtpDataConnection.h"
#include "FtpWaits.h"

namespace {

// A listing larger than this is not a web site's folder (100,000 pages list in well under 16 MB);
// reading stops rather than fill memory.
constexpr qint64 MaxListingBytes = 64 * 1024 * 1024;

bool lacksCommand(int code)
{
    return code == 500 || code == 502 || code == 504;
}

using Notice = std::function<void(const QString&)>;

// Only a server that does not know the command cannot rename at all; any other refusal is of this one
// file (a 550 when it went missing), and renaming the next may well work.
bool cannotRename(int code)
{
    return code == 500 || code == 502;
}

FtpRenameOutcome refusedRnfr(FtpControlConnection& control, const QString& from, const FtpReply& rnfr)
{
    control.fail(control.peer() + QStringLiteral(" refused to rename %1 (RNFR): ").arg(from) + QuotedReply(rnfr.text));
    if (rnfr.code < 500) {
        return FtpRenameOutcome::Failed;
    }
    return cannotRename(rnfr.code) ? FtpRenameOutcome::Unsupported : FtpRenameOutcome::SourceRefused;
}

// A peer that never answers the second command of a write (some servers and proxies read only the
// first): the rest of the session sends RNFR and RNTO one at a time.
void noteLostSecondReply(FtpControlConnection& control, const Notice& notice)
{
    if (control.lastReadTimedOut() && control.sendPairsApart() && notice) {
        notice(control.peer() + QStringLiteral(" did not answer RNTO sent together with RNFR: the two go one at "
                                               "a time for the rest of this upload."));
    }
}

// Everything the server sends on the data connection, up to its end (FtpDataConnection::serverEnded).
// The read time-out applies to each wait; the whole listing has a limit of its own, so a server that
// sends a byte now and then cannot hold the upload (and a scheduled run's lock) for ever.
bool readAll(FtpControlConnection& control, FtpDataConnection& data, QByteArray* bytes)
{
    const QDeadlineTimer whole = DeadlineAfter(control.listingTimeLimitMs());
    for (;;) {
        *bytes += data.socket().readAll();
        if (bytes->size() > MaxListingBytes) {
            // The listing's closing reply is never read: the conversation cannot go on.
            return control.failAndClose(control.peer() +
                                        QStringLiteral(" sent a listing larger than %1 bytes.").arg(MaxListingBytes));
        }
        if (data.serverEnded()) {
            *bytes += data.socket().readAll();
            return true;
        }
        if (whole.hasExpired()) {
            return control.failAndClose(control.peer() +
                                        QStringLiteral(" did not complete the listing within %1 seconds.")
                                            .arg(control.listingTimeLimitMs() / 1000.0));
        }
        const int left = RemainingWaitMs(whole);
        const int readTimeout = control.readTimeoutMs();
        const bool wholeIsShorter = left >= 0 && (readTimeout <= 0 || left < readTimeout);
        if (!data.waitForData(wholeIsShorter ? qMax(1, left) : readTimeout)) {
            if (wholeIsShorter) {
                continue; // said above
            }
            return control.failAndClose(
                control.peer() +
                QStringLiteral(" stopped sending the listing for %1 seconds.").arg(control.readTimeoutMs() / 1000.0));
        }
    }
}

} // namespace

qint64 FtpRemoteSize(FtpControlConnection& control, const QString& remoteName)
{
    return FtpSizeInReply(control.command("SIZE", remoteName));
}

qint64 FtpSizeInReply(const std::optional<FtpReply>& reply)
{
    if (!reply || reply->code != 213) {
        return -1;
    }
    bool ok = false;
    const qint64 value = reply->text.mid(4).trimmed().toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

bool FtpRemoveFile(FtpControlConnection& control, const QString& remoteName)
{
    const auto reply = control.command("DELE", remoteName);
    if (!reply) {
        return false;
    }
    if (reply->code != 250 && reply->code != 200) {
        return control.fail(control.peer() + QStringLiteral(" refused to remove %1: ").arg(remoteName) +
                            QuotedReply(reply->text));
    }
    return true;
}

std::optional<QString> FtpMlstFacts(FtpControlConnection& control)
{
    const auto reply = control.command("FEAT");
    if (!reply || reply->code != 211) {
        return std::nullopt;
    }
    // The lines of the reply are joined by blanks; a feature is a word of its own, its options the next.
    const QStringList words = reply->text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i].compare(QLatin1String("MLST"), Qt::CaseInsensitive) == 0) {
            return i + 1 < words.size() ? words[i + 1] : QString();
        }
    }
    return std::nullopt;
}

bool FtpAskForListingFacts(FtpControlConnection& control, const QString& offeredFacts)
{
    bool type = false;
    bool size = false;
    bool moreUnasked = false;
    for (QStringView fact : QStringView(offeredFacts).split(u';', Qt::SkipEmptyParts)) {
        const bool unasked = fact.endsWith(u'*');
        if (unasked) {
            fact.chop(1);
        }
        const bool isType = fact.compare(u"type", Qt::CaseInsensitive) == 0;
        const bool isSize = fact.compare(u"size", Qt::CaseInsensitive) == 0;
        type = type || isType;
        size = size || isSize;
        moreUnasked = moreUnasked || (unasked && !isType && !isSize);
    }
    if (!type || !size || !moreUnasked) {
        return true;
    }
    return control.command("OPTS", QStringLiteral("MLST type;size;")).has_value();
}

std::optional<QByteArray> FtpRetrieveListing(FtpControlConnection& control, bool passive, const char* verb,
                                             bool* unknown)
{
    *unknown = false;
    FtpDataConnection data(control);
    if (!(passive ? data.openPassive() : data.openActive())) {
        return std::nullopt;
    }
    const auto start = control.command(verb);
    if (!start) {
        return std::nullopt;
    }
    if (start->code != 125 && start->code != 150) {
        *unknown = lacksCommand(start->code);
        control.fail(control.peer() + QStringLiteral(" refused to list the directory (%1): ").arg(QLatin1String(verb)) +
                     QuotedReply(start->text));
        return std::nullopt;
    }
    if (!data.beginTransfer()) { // active mode's accept, then TLS when the data is protected
        control.abort();
        return std::nullopt;
    }
    QByteArray bytes;
    if (!readAll(control, data, &bytes)) {
        return std::nullopt;
    }
    // Ended here rather than when data goes: a server may send its final reply only after that.
    data.close();
    const auto done = control.readReply();
    if (!done) {
        return std::nullopt;
    }
    if (done->code != 226 && done->code != 250) {
        control.fail(control.peer() + QStringLiteral(" did not complete the listing: ") + QuotedReply(done->text));
        return std::nullopt;
    }
    return bytes;
}

// RNFR and RNTO go together, in one write: nothing on the client's side waits on the RNFR reply, and
// a server refuses an RNTO that follows a refused RNFR ("503 bad sequence", as RFC 959 and the servers
// tried say). Every RNFR is followed by its RNTO, so no accepted RNFR is ever left over for a later
// RNTO to use.
namespace {

// The replies to RNFR and RNTO, the RNTO already sent when together.
FtpRenameOutcome readRenameReplies(FtpControlConnection& control, const QString& from, const QString& to, bool together,
                                   int* code, const Notice& notice)
{
    const auto rnfr = control.readReply();
    if (!rnfr) {
        return FtpRenameOutcome::Failed;
    }
    *code = rnfr->code;
    if (rnfr->code != 350) {
        // The RNTO's reply is read so that the next reply belongs to the next command. A peer that
        // hangs up instead still has its refusal of the rename reported, not the hang-up, and as a
        // refusal (by its code) rather than a passing drop: storing directly instead is decided only
        // on a connection that goes on.
        if (together && !control.readReply()) {
            noteLostSecondReply(control, notice);
        }
        const FtpRenameOutcome refused = refusedRnfr(control, from, *rnfr);
        return control.isOpen() ? refused : FtpRenameOutcome::Failed;
    }
    if (!together && !control.send("RNTO", to)) {
        *code = 0;
        return FtpRenameOutcome::Failed;
    }
    const auto rnto = control.readReply();
    *code = rnto ? rnto->code : 0;
    if (!rnto) {
        if (together) {
            noteLostSecondReply(control, notice);
        }
        return FtpRenameOutcome::Failed;
    }
    if (rnto->code == 250 || rnto->code == 200) {
        return FtpRenameOutcome::Renamed;
    }
    control.fail(control.peer() + QStringLiteral(" refused to rename %1 to %2 (RNTO): ").arg(from, to) +
                 QuotedReply(rnto->text));
    if (cannotRename(rnto->code)) {
        return FtpRenameOutcome::Unsupported;
    }
    return rnto->code >= 500 && control.isOpen() ? FtpRenameOutcome::Refused : FtpRenameOutcome::Failed;
}

} // namespace

FtpRenameOutcome FtpRename(FtpControlConnection& control, const QString& from, const QString& to, int* code,
                           const Notice& notice)
{
    *code = 0;
    const bool together = control.sendsPairsTogether();
    if (!(together ? control.sendTogether("RNFR", from, "RNTO", to) : control.send("RNFR", from))) {
        return FtpRenameOutcome::Failed;
    }
    return readRenameReplies(control, from, to, together, code, notice);
}

FtpRenameOutcome FtpRenameReplies(FtpControlConnection& control, const QString& from, const QString& to, int* code,
                                  const Notice& notice)
{
    *code = 0;
    return readRenameReplies(control, from, to, true, code, notice);
}
