/*
 * Turns the bytes of an FTP control connection into whole replies and prepares reply text for
 * quoting in messages. A read takes lines from a buffer, waits on the socket only when no whole
 * line is there, and joins the lines of a multi-line reply. Bytes behind the last line taken stay
 * buffered for the next read. A failure further down sets the fault text and comes up as an empty
 * result.
 */
#include "FtpReply.h"

#include "CodePage.h"
#include "FtpWaits.h"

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

bool startsWithCode(const QByteArray& line)
{
    return line.size() >= 3 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) &&
           (line.size() == 3 || line[3] == ' ' || line[3] == '-');
}

} // namespace

// Control characters become visible codes, so that text from the server cannot disturb a message:
// a line feed turns into \x0a, U+0085 into \x85.
QString EscapedControlCharacters(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0)) {
            escaped += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QString QuotedReply(const QString& reply)
{
    const QString cut = reply.size() <= MaxQuotedReply ? reply : reply.left(MaxQuotedReply) + QStringLiteral("...");
    return EscapedControlCharacters(cut);
}

FtpReplyReader::FtpReplyReader(QAbstractSocket& socket) : m_socket(socket) {}

std::optional<FtpReply> FtpReplyReader::read(int timeoutMs, QString* fault)
{
    // One deadline serves the whole reply: readLine gets this same wait for the first line and the
    // following ones, so further lines do not renew the time.
    const Wait wait{DeadlineAfter(timeoutMs), timeoutMs};
    const auto first = readLine(wait, fault);
    if (!first) {
        return std::nullopt;
    }
    if (!startsWithCode(*first)) {
        *fault = QStringLiteral("sent something that is not an FTP reply: ") +
                 QuotedReply(CodePage::decode(first->left(MaxQuotedReply + 1)));
        return std::nullopt;
    }
    QByteArray text = first->mid(4);
    if (first->size() > 3 && first->at(3) == '-') {
        const auto following = readFollowingLines(first->left(3), first->size(), wait, fault);
        if (!following) {
            return std::nullopt;
        }
        text += *following;
    }
    // The lines "220-Hello" and "220 Ready" give the code 220 and the text "220 Hello Ready".
    FtpReply reply;
    reply.code = first->left(3).toInt();
    reply.text = QString::number(reply.code) + QLatin1Char(' ') + CodePage::decode(text.trimmed());
    return reply;
}

void FtpReplyReader::clear()
{
    m_buffer.clear();
}

std::optional<QByteArray> FtpReplyReader::readFollowingLines(const QByteArray& code, qsizetype firstLineBytes,
                                                             const Wait& wait, QString* fault)
{
    const QByteArray last = code + ' ';
    QByteArray text;
    qsizetype total = firstLineBytes;
    for (;;) {
        const auto line = readLine(wait, fault);
        if (!line) {
            return std::nullopt;
        }
        total += line->size();
        if (total > MaxReplyBytes) {
            *fault = QStringLiteral("sent a reply longer than %1 bytes.").arg(MaxReplyBytes);
            return std::nullopt;
        }
        // With code 220, "220 End" or a bare "220" ends the reply, while "220-More" and "230
        // Other" are kept whole as text.
        if (line->startsWith(last) || *line == code) {
            return text + ' ' + line->mid(4);
        }
        text += ' ' + line->trimmed();
    }
}

// One line without its line end.
std::optional<QByteArray> FtpReplyReader::readLine(const Wait& wait, QString* fault)
{
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n');
        // Tested before each read: reading happens only while at most 8192 bytes are held and adds
        // at most 8194, so the buffer stays within 16386 bytes.
        if (end > MaxReplyLineBytes || (end < 0 && m_buffer.size() > MaxReplyLineBytes)) {
            *fault = QStringLiteral("sent a reply line longer than %1 bytes.").arg(MaxReplyLineBytes);
            return std::nullopt;
        }
        if (end >= 0) {
            return takeLine(end);
        }
        // Bytes that have already arrived are read before the connection's state matters, so a
        // reply sent just before the server hangs up is still delivered.
        if (m_socket.bytesAvailable() == 0 && !waitForBytes(wait, fault)) {
            return std::nullopt;
        }
        m_buffer += m_socket.read(MaxReplyLineBytes + 2);
    }
}

bool FtpReplyReader::waitForBytes(const Wait& wait, QString* fault)
{
    const QString closed = QStringLiteral("closed the connection.");
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        *fault = closed;
        return false;
    }
    if (m_socket.waitForReadyRead(RemainingWaitMs(wait.deadline))) {
        return true;
    }
    // A failed wait is either a hang-up or a time-out; the socket's state and error tell them
    // apart.
    const bool hungUp = m_socket.state() != QAbstractSocket::ConnectedState ||
                        m_socket.error() == QAbstractSocket::RemoteHostClosedError;
    *fault = hungUp ? closed : QStringLiteral("did not answer within %1 seconds.").arg(wait.timeoutMs / 1000.0);
    return false;
}

QByteArray FtpReplyReader::takeLine(qsizetype end)
{
    QByteArray line = m_buffer.left(end);
    m_buffer.remove(0, end + 1);
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return line;
}
