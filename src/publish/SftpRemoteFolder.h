#pragma once

#include "RemoteFolder.h"
#include "SftpClient.h"

// A remote folder on an SFTP server, through a client whose settings are set (SftpSettings.h). One
// session each; the client stays the caller's, so its host key check can be looked at afterwards.
class SftpRemoteFolder : public RemoteFolder
{
public:
    explicit SftpRemoteFolder(SftpClient& client) : m_client(client) {}

    RemoteAccount account() const override;
    QString peer() const override;
    RemoteAbilities abilities() const override;

    [[nodiscard]] bool open(const QString& directory) override;
    bool isOpen() override;
    void close() override;

    std::optional<QHash<QString, qint64>> list() override;
    [[nodiscard]] bool put(const QByteArray& bytes, const QString& name) override;
    qint64 size(const QString& name) override;
    RemoteRename rename(const QString& from, const QString& to) override;
    [[nodiscard]] bool remove(const QString& name) override;

    RemoteFailure failure() const override;

private:
    SftpClient& m_client;
};
