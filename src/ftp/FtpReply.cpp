/*
 * Turns the bytes of the control connection into whole replies. FtpReplyReader::read loops over
 * two steps: take() looks for a reply in the bytes already held, and only when it needs more does
 * the reader wait on the socket and append what came. The parser cuts its buffer into lines, and
 * m_pending, set while a multi-line reply is open, decides how the next line is read. A fault
 * leaves the parser as it stands, so clear() must come before its reuse on another connection.
 */
#include "FtpReply.h"

#include "CodePage.h"
#include "FtpWaits.h"
#include "TextHelpers.h"

#include <QAbstractSocket>
#include <QDeadlineTimer>

#include <cctype>

namespace {

constexpr qsizetype MaxReplyLineBytes = 8 * 1024;
constexpr qsizetype MaxReplyBytes = 64 * 1024;
constexpr qsizetype MaxQuotedReply = 300;

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The fourth character must be a blank or a hyphen when there is one: "220" and "220-Hi" pass,
// "2201" does not.
bool startsWithCode(const QByteArray& line)
{
    return line.size() >= 3 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) &&
           (line.size() == 3 || line[3] == ' ' || line[3] == '-');
}

FtpReply finishedReply(const QByteArray& code, const QByteArray& text)
{
    FtpReply reply;
    reply.code = code.toInt();
    // The code and one blank take four characters, which FtpSizeInReply counts on: "213 1024"
    // gives 1024 from position 4.
    reply.text = QString::number(reply.code) + QLatin1Char(' ') + CodePage::decode(text.trimmed());
    return reply;
}

} // namespace

QString EscapedControlCharacters(const QString& text)
{
    return TextHelpers::escapedControlCharacters(text);
}

QString QuotedReply(const QString& reply)
{
    const QString cut = reply.size() <= MaxQuotedReply ? reply : reply.left(MaxQuotedReply) + QStringLiteral("...");
    return EscapedControlCharacters(cut);
}

FtpReplyParser::Step FtpReplyParser::take()
{
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n');
        // The second test catches a line whose end has not come yet, which would otherwise grow
        // the buffer without limit.
        if (end > MaxReplyLineBytes || (end < 0 && m_buffer.size() > MaxReplyLineBytes)) {
            return fault(QStringLiteral("sent a reply line longer than %1 bytes.").arg(MaxReplyLineBytes));
        }
        if (end < 0) {
            return {};
        }
        const QByteArray line = takeLine(end);
        Step step = m_pending ? followingLine(line) : firstLine(line);
        if (step.status != Status::NeedMore) {
            return step;
        }
    }
}

void FtpReplyParser::clear()
{
    m_buffer.clear();
    m_pending.reset();
}

// The line that ends at end, without its line end.
QByteArray FtpReplyParser::takeLine(qsizetype end)
{
    QByteArray line = m_buffer.left(end);
    m_buffer.remove(0, end + 1);
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return line;
}

FtpReplyParser::Step FtpReplyParser::firstLine(const QByteArray& line)
{
    if (!startsWithCode(line)) {
        // One byte more than the quoting limit is kept, so that QuotedReply can see the line was
        // cut and add its dots.
        return fault(QStringLiteral("sent something that is not an FTP reply: ") +
                     QuotedReply(CodePage::decode(line.left(MaxQuotedReply + 1))));
    }
    if (line.size() > 3 && line.at(3) == '-') {
        m_pending = Pending{line.left(3), line.mid(4), line.size()};
        return {};
    }
    return {Status::Reply, finishedReply(line.left(3), line.mid(4)), {}};
}

// A line of a multi-line reply: its last line ("123 text", or only the code) ends the reply, and the
// lines between are taken trimmed, each after a " ".
FtpReplyParser::Step FtpReplyParser::followingLine(const QByteArray& line)
{
    Pending& pending = *m_pending;
    pending.totalBytes += line.size();
    if (pending.totalBytes > MaxReplyBytes) {
        return fault(QStringLiteral("sent a reply longer than %1 bytes.").arg(MaxReplyBytes));
    }
    // After "211-", neither "211-more" nor "226 done" ends the reply; "211 End" or a bare "211"
    // does.
    if (line.startsWith(QByteArray(pending.code + ' ')) || line == pending.code) {
        const FtpReply reply = finishedReply(pending.code, pending.text + ' ' + line.mid(4));
        // Reset only after the reply is built, because pending refers into m_pending.
        m_pending.reset();
        return {Status::Reply, reply, {}};
    }
    pending.text += ' ' + line.trimmed();
    return {};
}

FtpReplyParser::Step FtpReplyParser::fault(QString text)
{
    return {Status::Fault, {}, std::move(text)};
}

FtpReplyReader::FtpReplyReader(QAbstractSocket& socket) : m_socket(&socket) {}

std::optional<FtpReply> FtpReplyReader::read(int timeoutMs, QString* fault)
{
    // One deadline serves the whole reply, so bytes trickling in do not restart the time-out.
    const Wait wait{DeadlineAfter(timeoutMs), timeoutMs};
    m_timedOut = false;
    for (;;) {
        // Held bytes come first: one socket read may have brought two replies, and waiting for the
        // second would then be in vain.
        FtpReplyParser::Step step = m_parser.take();
        if (step.status == FtpReplyParser::Status::Reply) {
            return std::move(step.reply);
        }
        if (step.status == FtpReplyParser::Status::Fault) {
            *fault = step.fault;
            return std::nullopt;
        }
        if (m_socket->bytesAvailable() == 0 && !waitForBytes(wait, fault)) {
            return std::nullopt;
        }
        m_parser.append(m_socket->read(MaxReplyLineBytes + 2));
    }
}

bool FtpReplyReader::waitForBytes(const Wait& wait, QString* fault)
{
    const QString closed = QStringLiteral("closed the connection.");
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        *fault = closed;
        return false;
    }
    if (m_socket->waitForReadyRead(RemainingWaitMs(wait.deadline))) {
        return true;
    }
    // Only silence on a connection still up counts as a time-out.
    const bool hungUp = m_socket->state() != QAbstractSocket::ConnectedState ||
                        m_socket->error() == QAbstractSocket::RemoteHostClosedError;
    m_timedOut = !hungUp;
    *fault = hungUp ? closed : QStringLiteral("did not answer within %1 seconds.").arg(wait.timeoutMs / 1000.0);
    return false;
}
