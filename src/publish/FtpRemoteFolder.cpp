#include "FtpRemoteFolder.h"

#include "FtpTls.h"

#include <atomic>

RemoteAccount FtpRemoteFolder::account() const
{
    const FtpClientSettings& settings = m_client.settings();
    return {settings.host, settings.port, settings.username};
}

QString FtpRemoteFolder::peer() const
{
    return m_client.peer();
}

RemoteAbilities FtpRemoteFolder::abilities() const
{
    // FTP says nothing of what RNTO does onto an existing file: servers differ, and some refuse.
    return {};
}

bool FtpRemoteFolder::open(const QString& directory)
{
    if (m_client.connected()) {
        m_client.disconnect();
    }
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

bool FtpRemoteFolder::isOpen()
{
    return m_client.connected();
}

void FtpRemoteFolder::close()
{
    if (m_client.connected()) {
        m_client.disconnect();
    }
}

std::optional<QHash<QString, qint64>> FtpRemoteFolder::list()
{
    return m_client.listFiles();
}

bool FtpRemoteFolder::put(const QByteArray& bytes, const QString& name)
{
    return m_client.putBytes(bytes, name);
}

qint64 FtpRemoteFolder::size(const QString& name)
{
    return m_client.size(name);
}

namespace {

RemoteRename remoteRename(FtpRenameOutcome outcome)
{
    switch (outcome) {
    case FtpRenameOutcome::Renamed:
        return RemoteRename::Renamed;
    case FtpRenameOutcome::Refused:
        return RemoteRename::Refused;
    case FtpRenameOutcome::Unsupported:
        return RemoteRename::Unsupported;
    case FtpRenameOutcome::SourceRefused:
        return RemoteRename::SourceRefused;
    case FtpRenameOutcome::Failed:
        break;
    }
    return RemoteRename::Failed;
}

} // namespace

RemoteRename FtpRemoteFolder::rename(const QString& from, const QString& to)
{
    return remoteRename(m_client.rename(from, to));
}

// Eight pages a group: with a round trip for the group's sizes and one for its renames, a page costs
// a quarter on top of its transfer's two, and a Stop still waits for at most eight pages a
// session.
int FtpRemoteFolder::pagesPerGroup() const
{
    return m_client.sendsCommandsTogether() ? 8 : 1;
}

std::vector<qint64> FtpRemoteFolder::sizes(const QStringList& names)
{
    return m_client.sizes(names);
}

std::vector<RemoteRename> FtpRemoteFolder::renames(const QList<QPair<QString, QString>>& fromTo)
{
    std::vector<RemoteRename> outcomes;
    for (const FtpRenameOutcome outcome : m_client.renames(fromTo)) {
        outcomes.push_back(remoteRename(outcome));
    }
    return outcomes;
}

bool FtpRemoteFolder::remove(const QString& name)
{
    return m_client.remove(name);
}

RemoteFailure FtpRemoteFolder::failure() const
{
    return {m_client.errorString(), m_client.failureMayPass(), !m_client.security().refusedReason.isEmpty()};
}

RemoteFolderFactory FtpSessionsLike(FtpClientSettings& settings)
{
    // Every session logs in the same way: that the log-in went in clear text is told once for the
    // upload, by whichever session logs in first (the first one, as a rule).
    auto clearTextTold = std::make_shared<std::atomic<bool>>(false);
    const auto toldOnce = [clearTextTold](std::function<void(const QString&)> notice) {
        return [clearTextTold, notice = std::move(notice)](const QString& line) {
            if (line == ClearTextNotice() && clearTextTold->exchange(true)) {
                return;
            }
            if (notice) {
                notice(line);
            }
        };
    };
    settings.notice = toldOnce(settings.notice);
    return [model = settings, toldOnce](const SessionLogs& logs) {
        auto client = std::make_unique<FtpClient>();
        client->settings() = model;
        client->settings().conversationLog = model.conversationLog ? logs.conversation : nullptr;
        client->settings().notice = toldOnce(logs.notice);
        return std::unique_ptr<RemoteFolder>(std::make_unique<FtpRemoteFolder>(std::move(client)));
    };
}
