#include "SftpRemoteFolder.h"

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
    return {m_client.errorString(), m_client.failureMayPass()};
}
