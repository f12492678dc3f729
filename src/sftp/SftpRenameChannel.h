#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <libssh/libssh.h>

// OpenSSH's atomic rename (posix-rename@openssh.com: the new name is replaced in one step, as
// rename(2) does). libssh 0.10 cannot send it: its sftp_rename is the plain SFTP 3 rename, which
// OpenSSH refuses onto an existing file. This sends that one request on an SFTP channel of its own on
// the same session, opened at the first rename; the SFTP session of libssh is left alone.
class SftpRenameChannel
{
public:
    explicit SftpRenameChannel(ssh_session session) : m_session(session) {}
    ~SftpRenameChannel();
    SftpRenameChannel(const SftpRenameChannel&) = delete;
    SftpRenameChannel& operator=(const SftpRenameChannel&) = delete;

    struct Answer
    {
        bool answered = false;    // false: the channel failed (the session is likely lost); see message
        std::uint32_t status = 0; // SSH_FX_OK, SSH_FX_PERMISSION_DENIED, ...
        QString message;          // the server's words, as it sent them
    };
    // Absolute paths, in the server's bytes.
    Answer rename(const QByteArray& from, const QByteArray& to);

private:
    bool open(QString* error);
    bool send(quint8 type, const QByteArray& body, QString* error);
    bool receive(quint8* type, QByteArray* body, QString* error);
    bool readExactly(char* into, qsizetype count, QString* error);

    ssh_session m_session;
    ssh_channel m_channel = nullptr;
    std::uint32_t m_nextId = 1;
};
