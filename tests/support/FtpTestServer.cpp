#include "FtpTestServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QString Python = QStringLiteral("/usr/bin/python3");
const QString FixtureDir = QStringLiteral(QUORVEL_FTP_FIXTURES "/");
constexpr int StartTimeoutMs = 15000;

// vsftpd serves one virtual user: its log-in is accepted by a PAM service of the server's own (vsftpd
// reads services only from /etc/pam.d, so the file is made when the server starts and removed when
// it stops), and its files belong to the existing system account "daemon" (vsftpd enters the
// account's home before the server's folder, and "nobody" has none). No account is made.
// The password is not checked here; the pyftpdlib tests check what the client sends.
const QString VsftpdUser = QStringLiteral("quorvelftp");
const QString VsftpdPassword = QStringLiteral("quorvel-ftp-test");
const QString VsftpdFilesOwner = QStringLiteral("daemon");

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    return probe.serverPort();
}

// Whether the server at port greets with 220; with implicit TLS the greeting comes after the handshake.
bool greets(quint16 port, bool implicitTls)
{
    QSslSocket probe;
    if (implicitTls) {
        probe.setPeerVerifyMode(QSslSocket::VerifyNone);
        probe.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        if (!probe.waitForEncrypted(2000)) {
            return false;
        }
    } else {
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (!probe.waitForConnected(500)) {
            return false;
        }
    }
    probe.waitForReadyRead(2000);
    return probe.readAll().startsWith("220");
}

// vsftpd's TLS lines: TLS 1.2 and 1.3 with strong ciphers, the server's default of insisting that
// data connections resume the control connection's session (require_ssl_reuse) left as it is.
QString vsftpdTlsConfig(const FtpTestTls& tls)
{
    if (tls.certificate.isEmpty()) {
        return QString();
    }
    const QString yesNo[] = {QStringLiteral("NO"), QStringLiteral("YES")};
    return QStringLiteral("ssl_enable=YES\nrsa_cert_file=%1\nrsa_private_key_file=%2\nssl_ciphers=HIGH\n"
                          "ssl_sslv2=NO\nssl_sslv3=NO\nssl_tlsv1=YES\nforce_local_logins_ssl=%3\n"
                          "force_local_data_ssl=%3\nimplicit_ssl=%4\n")
        .arg(tls.certificate, tls.key, yesNo[tls.required], yesNo[tls.implicit]);
}

bool writeConfigFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

FtpTestServer::FtpTestServer() = default;

FtpTestServer::~FtpTestServer()
{
    stop();
}

bool FtpTestServer::fail(const QString& message)
{
    m_error = message;
    stop();
    return false;
}

void FtpTestServer::stop()
{
    if (!m_pamFile.isEmpty()) {
        QFile::remove(m_pamFile);
        m_pamFile.clear();
    }
    if (!m_process) {
        return;
    }
    if (m_process->state() != QProcess::NotRunning) {
        // Each peer runs in its own process group, so the sessions it forked stop with it.
        const pid_t group = pid_t(m_process->processId());
        ::kill(-group, SIGTERM);
        if (!m_process->waitForFinished(3000)) {
            ::kill(-group, SIGKILL);
            m_process->waitForFinished(3000);
        }
        ::kill(-group, SIGKILL);
    }
    m_process.reset();
    m_port = 0;
}

QStringList FtpTestServer::proxyLog() const
{
    QFile file(m_workDir.filePath(QStringLiteral("proxy.log")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray FtpTestServer::relayRecording() const
{
    QFile file(m_workDir.filePath(QStringLiteral("relay.bin")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool FtpTestServer::startRelay(quint16 serverPort)
{
    return startScript(QStringLiteral("tcp_relay.py"),
                       {QStringLiteral("--server-port"), QString::number(serverPort), QStringLiteral("--record"),
                        m_workDir.filePath(QStringLiteral("relay.bin"))});
}

bool FtpTestServer::startScript(const QString& script, const QStringList& arguments)
{
    stop();
    m_error.clear();
    m_process = std::make_unique<QProcess>();
    m_process->setChildProcessModifier([] { ::setsid(); });
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(Python, QStringList{FixtureDir + script} + arguments);
    if (!m_process->waitForStarted()) {
        return fail(QStringLiteral("Could not start %1: %2").arg(script, m_process->errorString()));
    }
    const QDeadlineTimer deadline(StartTimeoutMs);
    QByteArray output;
    while (!output.contains('\n')) {
        if (deadline.hasExpired() || !m_process->waitForReadyRead(int(deadline.remainingTime()))) {
            return fail(QStringLiteral("%1 did not report READY: %2")
                            .arg(script, QString::fromUtf8(m_process->readAllStandardError())));
        }
        output += m_process->readAllStandardOutput();
    }
    const QByteArray line = output.left(output.indexOf('\n')).trimmed();
    if (!line.startsWith("READY ")) {
        return fail(QStringLiteral("%1 said: %2").arg(script, QString::fromUtf8(line)));
    }
    m_port = quint16(line.mid(6).toUInt());
    return true;
}

bool FtpTestServer::startPyftpdlib(const QString& root, const QStringList& faults, const QString& listenHost)
{
    m_user = QStringLiteral("tester");
    m_password = QStringLiteral("secret");
    return startScript(QStringLiteral("ftp_server.py"),
                       QStringList{QStringLiteral("--user"), m_user, QStringLiteral("--password"), m_password,
                                   QStringLiteral("--root"), root, QStringLiteral("--host"), listenHost} +
                           faults);
}

bool FtpTestServer::startScriptedProxy(quint16 serverPort, const QString& convention, const QString& target,
                                       const QString& proxyUser, const QString& proxyPassword)
{
    return startScript(QStringLiteral("ftp_proxy.py"),
                       {QStringLiteral("--server-port"), QString::number(serverPort), QStringLiteral("--convention"),
                        convention, QStringLiteral("--target"), target, QStringLiteral("--proxy-user"), proxyUser,
                        QStringLiteral("--proxy-password"), proxyPassword, QStringLiteral("--log"),
                        m_workDir.filePath(QStringLiteral("proxy.log"))});
}

// Starts a daemon that takes its port from its configuration and waits until it greets.
bool FtpTestServer::startAndWaitForPort(const QString& program, const QStringList& arguments, bool implicitTls)
{
    m_process = std::make_unique<QProcess>();
    m_process->setChildProcessModifier([] { ::setsid(); });
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(program, arguments);
    if (!m_process->waitForStarted()) {
        return fail(QStringLiteral("Could not start %1: %2").arg(program, m_process->errorString()));
    }
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired()) {
        if (m_process->state() == QProcess::NotRunning) {
            return fail(QStringLiteral("%1 stopped: %2").arg(program, QString::fromUtf8(m_process->readAll())));
        }
        if (greets(m_port, implicitTls)) {
            return true;
        }
        QThread::msleep(100);
    }
    const quint16 port = m_port;
    return fail(QStringLiteral("%1 did not greet on port %2: %3")
                    .arg(program)
                    .arg(port)
                    .arg(QString::fromUtf8(m_process->readAll())));
}

bool FtpTestServer::startVsftpd(const QString& root, const FtpTestTls& tls)
{
    stop();
    m_error.clear();
    m_skipReason.clear();
    const QString vsftpd = QStringLiteral("/usr/sbin/vsftpd");
    if (!QFileInfo::exists(vsftpd)) {
        m_skipReason = QStringLiteral("vsftpd is not installed");
        return fail(m_skipReason);
    }
    if (::geteuid() != 0) {
        m_skipReason = QStringLiteral("vsftpd needs root to log users in");
        return fail(m_skipReason);
    }
    const passwd* owner = ::getpwnam(VsftpdFilesOwner.toUtf8().constData());
    if (!owner || ::chown(QFile::encodeName(root).constData(), owner->pw_uid, owner->pw_gid) != 0) {
        return fail(QStringLiteral("Could not hand %1 to %2").arg(root, VsftpdFilesOwner));
    }
    // One service per server, so servers of tests that run at the same time never share the file.
    const QString pamService = QStringLiteral("quorvel-ftp-test-%1-%2")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(quintptr(this), 0, 16);
    m_pamFile = QStringLiteral("/etc/pam.d/") + pamService;
    if (!writeConfigFile(m_pamFile, "auth required pam_permit.so\naccount required pam_permit.so\n")) {
        return fail(QStringLiteral("Could not write %1").arg(m_pamFile));
    }
    QDir().mkpath(QStringLiteral("/var/run/vsftpd/empty"));
    m_user = VsftpdUser;
    m_password = VsftpdPassword;
    m_port = freePort();
    const quint16 passiveFirst = freePort();
    const QString config = QStringLiteral("listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=%1\n"
                                          "background=NO\nanonymous_enable=NO\nlocal_enable=YES\nwrite_enable=YES\n"
                                          "local_umask=022\nlocal_root=%2\nchroot_local_user=YES\n"
                                          "allow_writeable_chroot=YES\nsecure_chroot_dir=/var/run/vsftpd/empty\n"
                                          "pasv_enable=YES\npasv_min_port=%3\npasv_max_port=%4\nport_enable=YES\n"
                                          "connect_from_port_20=NO\nseccomp_sandbox=NO\nisolate_network=NO\n"
                                          "pam_service_name=%5\nuserlist_enable=NO\nftpd_banner=Test server ready.\n"
                                          "guest_enable=YES\nguest_username=%6\nvirtual_use_local_privs=YES\n")
                               .arg(m_port)
                               .arg(root)
                               .arg(passiveFirst)
                               .arg(qMin(passiveFirst + 50, 65535))
                               .arg(pamService, VsftpdFilesOwner) +
                           vsftpdTlsConfig(tls);
    const QString configPath = m_workDir.filePath(QStringLiteral("vsftpd.conf"));
    if (!writeConfigFile(configPath, config.toUtf8())) {
        return fail(QStringLiteral("Could not write %1").arg(configPath));
    }
    return startAndWaitForPort(vsftpd, {configPath}, tls.implicit);
}

bool FtpTestServer::startFtpProxy(quint16 serverPort, bool magicUser)
{
    stop();
    m_error.clear();
    m_skipReason.clear();
    const QString program = QStringLiteral("/usr/sbin/ftp-proxy");
    if (!QFileInfo::exists(program)) {
        m_skipReason = QStringLiteral("ftp-proxy is not installed");
        return fail(m_skipReason);
    }
    if (::geteuid() != 0) {
        m_skipReason = QStringLiteral("ftp-proxy needs root to switch to the user nobody");
        return fail(m_skipReason);
    }
    // The proxy runs as nobody and must be able to write its log.
    QFile::setPermissions(m_workDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther |
                                                QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    const QString logDir = m_workDir.filePath(QStringLiteral("log"));
    QDir().mkpath(logDir);
    QFile::setPermissions(logDir, QFileDevice::Permissions(0x7777));
    m_port = freePort();
    const int passive = freePort();
    const int active = freePort();
    const QString config =
        QStringLiteral("ServerType standalone\nListen 127.0.0.1\nPort %1\nDestinationAddress 127.0.0.1\n"
                       "DestinationPort %2\nDestinationTransferMode client\nPassiveMinDataPort %3\n"
                       "PassiveMaxDataPort %4\nActiveMinDataPort %5\nActiveMaxDataPort %6\nSameAddress yes\n"
                       "User nobody\nGroup nogroup\nLogDestination %7/ftp-proxy.log\nTimeOut 300\n"
                       "AllowMagicUser %8\n")
            .arg(m_port)
            .arg(serverPort)
            .arg(passive)
            .arg(qMin(passive + 50, 65535))
            .arg(active)
            .arg(qMin(active + 50, 65535))
            .arg(logDir, magicUser ? QStringLiteral("yes") : QStringLiteral("no"));
    const QString configPath = m_workDir.filePath(QStringLiteral("ftp-proxy.conf"));
    if (!writeConfigFile(configPath, config.toUtf8())) {
        return fail(QStringLiteral("Could not write %1").arg(configPath));
    }
    return startAndWaitForPort(program, {QStringLiteral("-d"), QStringLiteral("-n"), QStringLiteral("-f"), configPath});
}
