#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <optional>

class QAbstractSocket;

// One reply of the server: its three-digit code, and the text of all its lines joined by " "
// (beginning with the code).
struct FtpReply
{
    int code = 0;
    QString text;
};

// A reply as error messages quote it: cut after 300 characters.
QString QuotedReply(const QString& reply);

// Takes whole replies ("123 text", or "123-first" ... "123 last") from the bytes of a control
// connection. Reply lines are short in practice; anything far longer is a broken or hostile peer, so
// a line over 8 KB or a reply over 64 KB ends the reading: such a peer can neither fill memory nor
// hold the client forever.
class FtpReplyReader
{
public:
    explicit FtpReplyReader(QAbstractSocket& socket);

    // The next reply, read within timeoutMs (0 or less: no limit). On failure nothing, and *fault
    // says what the peer did, worded to follow its name ("closed the connection."); the connection is
    // then out of step and must be dropped.
    [[nodiscard]] std::optional<FtpReply> read(int timeoutMs, QString* fault);
    // Forgets the bytes not yet taken as lines, for a connection that was dropped.
    void clear();
    // True when bytes after the last reply were read but not yet taken.
    bool holdsUnreadBytes() const { return !m_buffer.isEmpty(); }

private:
    struct Wait
    {
        QDeadlineTimer deadline;
        int timeoutMs = 0;
    };

    std::optional<QByteArray> readLine(const Wait& wait, QString* fault);
    bool waitForBytes(const Wait& wait, QString* fault);
    QByteArray takeLine(qsizetype end);
    // The text of the lines after the first of a multi-line reply, each after a " ".
    std::optional<QByteArray> readFollowingLines(const QByteArray& code, qsizetype firstLineBytes, const Wait& wait,
                                                 QString* fault);

    QAbstractSocket& m_socket;
    QByteArray m_buffer; // read from the socket, not yet taken as lines
};
