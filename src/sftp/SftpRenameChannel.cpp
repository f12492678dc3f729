/*
 * Renames remote files over a separate SSH channel, building and parsing the SFTP packets by hand.
 * The first rename() opens the channel, and open() must finish the version exchange before a
 * request can go out; later calls reuse the channel. Requests and answers go strictly in turn,
 * framed by send() and receive(), and error texts travel back through the caller's string.
 */
#include "SftpRenameChannel.h"

#include <QtEndian>

namespace {

constexpr quint8 FxpInit = 1;
constexpr quint8 FxpVersion = 2;
constexpr quint8 FxpStatus = 101;
constexpr quint8 FxpExtended = 200;
// Far above any answer this channel expects (a version with its extensions, a status).
constexpr quint32 MaxPacketBytes = 256 * 1024;

void appendUint32(QByteArray& bytes, quint32 value)
{
    char raw[4];
    qToBigEndian(value, raw);
    bytes.append(raw, 4);
}

void appendString(QByteArray& bytes, const QByteArray& text)
{
    appendUint32(bytes, quint32(text.size()));
    bytes.append(text);
}

// Moves *at only on success, so consecutive calls walk through a packet field by field.
bool takeUint32(const QByteArray& bytes, qsizetype* at, quint32* value)
{
    if (bytes.size() - *at < 4) {
        return false;
    }
    *value = qFromBigEndian<quint32>(bytes.constData() + *at);
    *at += 4;
    return true;
}

bool takeString(const QByteArray& bytes, qsizetype* at, QByteArray* text)
{
    quint32 length = 0;
    // The length comes from the server, so it is compared with the bytes left before mid(), which
    // would quietly return a shorter text.
    if (!takeUint32(bytes, at, &length) || quint64(bytes.size() - *at) < length) {
        return false;
    }
    *text = bytes.mid(*at, qsizetype(length));
    *at += qsizetype(length);
    return true;
}

} // namespace

SftpRenameChannel::~SftpRenameChannel()
{
    // Only the channel is freed, not the session. libssh needs the session for that, so this
    // object must go first.
    if (m_channel) {
        ssh_channel_free(m_channel);
    }
}

bool SftpRenameChannel::readExactly(char* into, qsizetype count, QString* error)
{
    while (count > 0) {
        const int got = ssh_channel_read(m_channel, into, uint32_t(count), 0);
        // A read may bring fewer bytes than asked, or none before the end of the stream; only an
        // error or the end stops the loop.
        if (got < 0 || (got == 0 && ssh_channel_is_eof(m_channel))) {
            *error = got < 0 ? QString::fromUtf8(ssh_get_error(m_session))
                             : QStringLiteral("the server closed the rename channel");
            return false;
        }
        into += got;
        count -= got;
    }
    return true;
}

bool SftpRenameChannel::send(quint8 type, const QByteArray& body, QString* error)
{
    QByteArray packet;
    // The length counts the type byte but not itself: the 4-byte body of the init packet gives 5,
    // and 9 bytes are sent.
    appendUint32(packet, quint32(body.size() + 1));
    packet.append(char(type));
    packet.append(body);
    if (ssh_channel_write(m_channel, packet.constData(), uint32_t(packet.size())) != int(packet.size())) {
        *error = QString::fromUtf8(ssh_get_error(m_session));
        return false;
    }
    return true;
}

bool SftpRenameChannel::receive(quint8* type, QByteArray* body, QString* error)
{
    char header[5];
    if (!readExactly(header, 5, error)) {
        return false;
    }
    const quint32 length = qFromBigEndian<quint32>(header);
    // The length includes the type already read, so 0 is invalid and would make length - 1 wrap.
    // The upper limit keeps the server's number from deciding how much memory resize() takes.
    if (length < 1 || length > MaxPacketBytes) {
        *error = QStringLiteral("the server sent an SFTP packet of %1 bytes").arg(length);
        return false;
    }
    *type = quint8(header[4]);
    body->resize(qsizetype(length - 1));
    return readExactly(body->data(), body->size(), error);
}

bool SftpRenameChannel::open(QString* error)
{
    m_channel = ssh_channel_new(m_session);
    if (!m_channel || ssh_channel_open_session(m_channel) != SSH_OK ||
        ssh_channel_request_subsystem(m_channel, "sftp") != SSH_OK) {
        *error = QString::fromUtf8(ssh_get_error(m_session));
        if (m_channel) {
            ssh_channel_free(m_channel);
            m_channel = nullptr;
        }
        return false;
    }
    QByteArray init;
    appendUint32(init, 3);
    quint8 type = 0;
    QByteArray version;
    if (!send(FxpInit, init, error) || !receive(&type, &version, error)) {
        // With the pointer back at null, the next rename() opens a new channel instead of using a
        // half-opened one.
        ssh_channel_free(m_channel);
        m_channel = nullptr;
        return false;
    }
    if (type != FxpVersion) {
        *error = QStringLiteral("the server did not begin the rename channel with its SFTP version");
        ssh_channel_free(m_channel);
        m_channel = nullptr;
        return false;
    }
    return true;
}

SftpRenameChannel::Answer SftpRenameChannel::rename(const QByteArray& from, const QByteArray& to)
{
    Answer answer;
    if (!m_channel && !open(&answer.message)) {
        return answer;
    }
    const quint32 id = m_nextId++;
    QByteArray request;
    appendUint32(request, id);
    appendString(request, QByteArrayLiteral("posix-rename@openssh.com"));
    appendString(request, from);
    appendString(request, to);
    quint8 type = 0;
    QByteArray reply;
    if (!send(FxpExtended, request, &answer.message) || !receive(&type, &reply, &answer.message)) {
        return answer;
    }
    qsizetype at = 0;
    quint32 replyId = 0;
    QByteArray message;
    // The order matters: each take moves at, and the id comes before the status.
    if (type != FxpStatus || !takeUint32(reply, &at, &replyId) || replyId != id ||
        !takeUint32(reply, &at, &answer.status)) {
        answer.message = QStringLiteral("the server answered the rename with something other than its status");
        return answer;
    }
    if (takeString(reply, &at, &message)) {
        answer.message = QString::fromUtf8(message);
    }
    // Says that a status arrived, not that the rename succeeded; answer.status tells that. A
    // missing message text does not spoil the answer.
    answer.answered = true;
    return answer;
}
