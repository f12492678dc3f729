#pragma once

#include <QByteArray>
#include <QByteArrayView>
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

// A reply as error messages quote it: control characters escaped (see EscapedControlCharacters), cut
// after 300 characters.
QString QuotedReply(const QString& reply);

// TextHelpers::escapedControlCharacters, under the name the FTP code has always used.
QString EscapedControlCharacters(const QString& text);

// Takes whole replies ("123 text", or "123-first" ... "123 last") from bytes as they arrive, without
// a socket: the reader below feeds it what the control connection receives, and tests and the fuzz
// target feed it bytes directly. Reply lines are short in practice; anything far longer is a broken
// or hostile peer, so a line over 8 KB or a reply over 64 KB is a fault: such a peer can neither fill
// memory nor hold the client forever.
class FtpReplyParser
{
public:
    enum class Status
    {
        Reply,    // a whole reply was taken
        NeedMore, // the bytes so far hold no whole reply yet
        Fault     // the peer sent something that is no FTP reply: the connection is out of step
    };
    struct Step
    {
        Status status = Status::NeedMore;
        FtpReply reply; // with Reply
        QString fault;  // with Fault, worded to follow the peer's name ("sent a reply line longer than ...")
    };

    void append(QByteArrayView bytes) { m_buffer += bytes; }
    // The next reply from the bytes appended so far.
    Step take();
    // Forgets every byte and a reply begun, for a connection that was dropped.
    void clear();
    // True when bytes after the last reply were appended but not yet taken.
    bool holdsUnreadBytes() const { return !m_buffer.isEmpty() || m_pending.has_value(); }

private:
    // A multi-line reply whose last line has not come yet.
    struct Pending
    {
        QByteArray code;
        QByteArray text;
        qsizetype totalBytes = 0;
    };

    QByteArray takeLine(qsizetype end);
    Step firstLine(const QByteArray& line);
    Step followingLine(const QByteArray& line);
    static Step fault(QString text);

    QByteArray m_buffer; // appended, not yet taken as lines
    std::optional<Pending> m_pending;
};

// Reads whole replies from a control connection (FtpReplyParser on the socket's bytes).
class FtpReplyReader
{
public:
    explicit FtpReplyReader(QAbstractSocket& socket);
    // Reads from another socket from now on (a connection that was replaced), with nothing held.
    void attach(QAbstractSocket& socket)
    {
        m_socket = &socket;
        clear();
    }

    // The next reply, read within timeoutMs (0 or less: no limit). On failure nothing, and *fault
    // says what the peer did, worded to follow its name ("closed the connection."); the connection is
    // then out of step and must be dropped.
    [[nodiscard]] std::optional<FtpReply> read(int timeoutMs, QString* fault);
    // Forgets the bytes not yet taken as lines, for a connection that was dropped.
    void clear() { m_parser.clear(); }
    // True when bytes after the last reply were read but not yet taken.
    bool holdsUnreadBytes() const { return m_parser.holdsUnreadBytes(); }
    // True when the last read failed because no reply came in time (the peer neither answered nor
    // hung up).
    bool timedOut() const { return m_timedOut; }

private:
    struct Wait
    {
        QDeadlineTimer deadline;
        int timeoutMs = 0;
    };

    bool waitForBytes(const Wait& wait, QString* fault);

    QAbstractSocket* m_socket;
    FtpReplyParser m_parser;
    bool m_timedOut = false;
};
