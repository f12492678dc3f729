#pragma once

#include "FtpClient.h"
#include "PublishSessions.h"
#include "RemoteFolder.h"

#include <memory>

// A remote folder on an FTP server, through a client whose settings are set (FtpSettings.h). The client
// stays the caller's: it can be looked at after the session.
class FtpRemoteFolder : public RemoteFolder
{
public:
    explicit FtpRemoteFolder(FtpClient& client) : m_client(client) {}
    // A folder with a client of its own.
    explicit FtpRemoteFolder(std::unique_ptr<FtpClient> client) : m_owned(std::move(client)), m_client(*m_owned) {}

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
    int pagesPerGroup() const override;
    std::vector<qint64> sizes(const QStringList& names) override;
    std::vector<RemoteRename> renames(const QList<QPair<QString, QString>>& fromTo) override;

    RemoteFailure failure() const override;

private:
    std::unique_ptr<FtpClient> m_owned;
    FtpClient& m_client;
};

// More sessions on the server and account of settings (the first session's), each with a client of its
// own whose conversation and notices go where the publisher says (Publisher's moreSessions). Wraps
// settings.notice so that the clear-text notice is told once over all the sessions.
RemoteFolderFactory FtpSessionsLike(FtpClientSettings& settings);
