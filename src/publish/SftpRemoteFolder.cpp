#include "SftpRemoteFolder.h"

#include "SecretWipe.h"

#include <mutex>
#include <optional>

RemoteAccount SftpRemoteFolder::account() const
{
    const SftpClientSettings& settings = m_client.settings();
    return {settings.host, settings.port, settings.username};
}

QString SftpRemoteFolder::peer() const
{
    return m_client.peer();
}

RemoteAbilities SftpRemoteFolder::abilities() const
{
    // With posix-rename@openssh.com a rename replaces the live page in one step; without it OpenSSH's
    // plain rename refuses an existing name, and the safe put moves the old page aside first.
    return {m_client.renameReplaces()};
}

bool SftpRemoteFolder::open(const QString& directory)
{
    if (!m_client.connectAndLogin()) {
        return false;
    }
    if (!directory.isEmpty() && !m_client.changeDirectory(directory)) {
        // A session outside its folder must not take the pages: it ends here, its failure kept.
        m_client.disconnect();
        return false;
    }
    return true;
}

bool SftpRemoteFolder::isOpen()
{
    return m_client.connected();
}

void SftpRemoteFolder::close()
{
    m_client.disconnect();
}

std::optional<QHash<QString, qint64>> SftpRemoteFolder::list()
{
    return m_client.listFiles();
}

bool SftpRemoteFolder::put(const QByteArray& bytes, const QString& name)
{
    return m_client.putBytes(bytes, name);
}

qint64 SftpRemoteFolder::size(const QString& name)
{
    return m_client.size(name);
}

RemoteRename SftpRemoteFolder::rename(const QString& from, const QString& to)
{
    switch (m_client.rename(from, to)) {
    case SftpRenameOutcome::Renamed:
        return RemoteRename::Renamed;
    case SftpRenameOutcome::Refused:
        return RemoteRename::Refused;
    case SftpRenameOutcome::SourceRefused:
        return RemoteRename::SourceRefused;
    case SftpRenameOutcome::Failed:
        break;
    }
    return RemoteRename::Failed;
}

bool SftpRemoteFolder::remove(const QString& name)
{
    return m_client.remove(name);
}

RemoteFailure SftpRemoteFolder::failure() const
{
    const SftpHostKeyCheck& key = m_client.hostKey();
    return {m_client.errorString(), m_client.failureMayPass(),
            !key.type.isEmpty() && key.verdict != HostKeyVerdict::Accepted};
}

namespace {

// What every further session of one upload logs in with. Shared by the factory and the first session's
// passphrase prompt; the secrets in it are wiped when the last of them goes.
struct SessionModel
{
    SftpClientSettings settings; // without askPassphrase
    std::mutex mutex;
    std::optional<QString> typedPassphrase; // the first session's answer, under mutex

    SessionModel() = default;
    SessionModel(const SessionModel&) = delete;
    SessionModel& operator=(const SessionModel&) = delete;
    ~SessionModel()
    {
        WipeSecret(settings.password);
        WipeSecret(settings.passphrase);
        if (typedPassphrase) {
            WipeSecret(*typedPassphrase);
        }
    }
};

} // namespace

RemoteFolderFactory SftpSessionsLike(SftpClientSettings& settings)
{
    auto model = std::make_shared<SessionModel>();
    model->settings = settings;
    model->settings.askPassphrase = nullptr;
    if (settings.askPassphrase) {
        settings.askPassphrase = [model, ask = std::move(settings.askPassphrase)](const QString& keyFile) {
            std::optional<QString> typed = ask(keyFile);
            std::lock_guard lock(model->mutex);
            if (model->typedPassphrase) {
                WipeSecret(*model->typedPassphrase);
            }
            model->typedPassphrase = typed;
            return typed;
        };
    }
    return [model](const SessionLogs& logs) {
        auto client = std::make_unique<SftpClient>();
        SftpClientSettings& s = client->settings();
        s = model->settings;
        s.conversationLog = model->settings.conversationLog ? logs.conversation : nullptr;
        // A person answers once, for the first session: these sessions work on threads of their own,
        // and asking again (or from several at once) would only repeat the question.
        s.askPassphrase = [model](const QString& keyFile) {
            (void)keyFile;
            std::lock_guard lock(model->mutex);
            return model->typedPassphrase;
        };
        return std::unique_ptr<RemoteFolder>(std::make_unique<SftpRemoteFolder>(std::move(client)));
    };
}
