// Replies of an FTP server of any bytes, as they come off a control connection in pieces of any size:
// the same bytes give the same replies (or the same fault) however they are cut.
#include "FtpReply.h"
#include "FuzzTarget.h"

namespace {

struct Outcome
{
    QList<FtpReply> replies;
    QString fault;
    bool operator==(const Outcome& other) const
    {
        if (fault != other.fault || replies.size() != other.replies.size()) {
            return false;
        }
        for (qsizetype i = 0; i < replies.size(); ++i) {
            if (replies[i].code != other.replies[i].code || replies[i].text != other.replies[i].text) {
                return false;
            }
        }
        return true;
    }
};

// Takes every reply the parser can give now; false after a fault.
bool takeAll(FtpReplyParser& parser, Outcome* outcome)
{
    for (;;) {
        FtpReplyParser::Step step = parser.take();
        if (step.status == FtpReplyParser::Status::NeedMore) {
            return true;
        }
        if (step.status == FtpReplyParser::Status::Fault) {
            outcome->fault = step.fault;
            return false;
        }
        FUZZ_CHECK(step.reply.code >= 0 && step.reply.code <= 999);
        (void)QuotedReply(step.reply.text);
        outcome->replies.append(std::move(step.reply));
    }
}

Outcome parseWhole(QByteArrayView bytes)
{
    FtpReplyParser parser;
    Outcome outcome;
    parser.append(bytes);
    takeAll(parser, &outcome);
    return outcome;
}

// Feeds the bytes in pieces of 1 to `piece` bytes, taking replies after each.
Outcome parseInPieces(QByteArrayView bytes, qsizetype piece)
{
    FtpReplyParser parser;
    Outcome outcome;
    qsizetype size = 1;
    while (!bytes.isEmpty()) {
        const qsizetype n = qMin(size, bytes.size());
        parser.append(bytes.first(n));
        bytes = bytes.sliced(n);
        if (!takeAll(parser, &outcome)) {
            break;
        }
        size = size % piece + 1;
    }
    return outcome;
}

} // namespace

QUORVEL_FUZZ_TARGET(ftpreply)
{
    const FuzzInput::Options input = FuzzInput::options(FuzzInput::bytes(data, size));
    const Outcome whole = parseWhole(input.rest);
    FUZZ_CHECK(parseInPieces(input.rest, qsizetype(input.bits % 64) + 1) == whole);
    return 0;
}
