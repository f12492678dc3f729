#pragma once

#include "PublishSessions.h"
#include "RemoteFolder.h"
#include "SftpClient.h"

#include <memory>

// A remote folder on an SFTP server, through a client whose settings are set (SftpSettings.h). One
// session each; the client stays the caller's, so its host key check can be looked at afterwards.
class SftpRemoteFolder : public RemoteFolder
{
public:
    explicit SftpRemoteFolder(SftpClient& client) : m_client(client) {}
    // A folder with a client of its own.
    explicit SftpRemoteFolder(std::unique_ptr<SftpClient> client) : m_owned(std::move(client)), m_client(*m_owned) {}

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
    std::unique_ptr<SftpClient> m_owned;
    SftpClient& m_client;
};

// More sessions on the server and account of settings (the first session's, fully set up), each with a
// client of its own whose conversation goes where the publisher says (Publisher's moreSessions). Each
// judges the host key by the same rule from the same known_hosts and trusted key, and none asks anyone
// anything: settings.askPassphrase is wrapped so that what the person types for the first session opens
// the key file for the others, and that answer is wiped once the factory and settings are gone.
RemoteFolderFactory SftpSessionsLike(SftpClientSettings& settings);
