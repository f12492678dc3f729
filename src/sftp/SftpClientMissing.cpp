#include "SftpClient.h"

// The program built without libssh (QUORVEL_SFTP off: the Windows build, for which no libssh is at
// hand): a project set to SFTP is refused at the connection with the reason, and everything else of
// the program works as ever.

namespace {

QString missingMessage()
{
    return QStringLiteral("this build of quorvel cannot publish by SFTP (it was built without libssh)");
}

} // namespace

struct SftpClient::Impl
{
    SftpClientSettings settings;
    SftpHostKeyCheck hostKey;
};

SftpClient::SftpClient() : d(std::make_unique<Impl>()) {}

SftpClient::~SftpClient() = default;

SftpClientSettings& SftpClient::settings()
{
    return d->settings;
}

bool SftpClient::connectAndLogin()
{
    return false;
}

bool SftpClient::changeDirectory(const QString&)
{
    return false;
}

bool SftpClient::putBytes(const QByteArray&, const QString&)
{
    return false;
}

qint64 SftpClient::size(const QString&)
{
    return -1;
}

SftpRenameOutcome SftpClient::rename(const QString&, const QString&)
{
    return SftpRenameOutcome::Failed;
}

bool SftpClient::remove(const QString&)
{
    return false;
}

std::optional<QHash<QString, qint64>> SftpClient::listFiles()
{
    return std::nullopt;
}

bool SftpClient::renameReplaces() const
{
    return false;
}

// Final: trying again cannot help.
bool SftpClient::failureMayPass() const
{
    return false;
}

bool SftpClient::connected() const
{
    return false;
}

QString SftpClient::peer() const
{
    const QString& host = d->settings.host;
    return QStringLiteral("SFTP server %1:%2")
        .arg(host.contains(u':') ? u'[' + host + u']' : host)
        .arg(d->settings.port);
}

void SftpClient::disconnect() {}

QString SftpClient::errorString() const
{
    return missingMessage();
}

const SftpHostKeyCheck& SftpClient::hostKey() const
{
    return d->hostKey;
}
