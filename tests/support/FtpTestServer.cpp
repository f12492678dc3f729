#include "FtpTestServer.h"

#include "EarlierFixtureLeftovers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSslSocket>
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

// vsftpd serves one virtual user, the only one it lets in, with a password made for the server. Its
// log-in service (pam_userdb with a user list) lies in the fixture's temporary folder, which is
// mounted over /etc/pam.d in a mount namespace that only vsftpd runs in: vsftpd reads services from
// /etc/pam.d only, and so nothing is written outside the temporary folders and no account is made.
// (Anonymous log-ins need no service, but vsftpd never lets them write into the folder they start
// in.) Files belong to the existing system account "daemon" (vsftpd enters the account's home before
// the server's folder, and "nobody" has none).
const QString VsftpdUser = QStringLiteral("tester");
const QString VsftpdFilesOwner = QStringLiteral("daemon");
const QString VsftpdPamService = QStringLiteral("quorvel-ftp-test");
const QString Unshare = QStringLiteral("/usr/bin/unshare");
constexpr int StartAttempts = 3;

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

// The server listens on the block's first port and takes passive data ports from the next 63.
QString vsftpdConfig(const QString& root, const PortBlock& ports, const QString& secureChrootDir, const FtpTestTls& tls)
{
    return QStringLiteral("listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=%1\n"
                          "background=NO\nanonymous_enable=NO\nlocal_enable=YES\nwrite_enable=YES\n"
                          "local_umask=022\nlocal_root=%2\nchroot_local_user=YES\n"
                          "allow_writeable_chroot=YES\nsecure_chroot_dir=%3\n"
                          "pasv_enable=YES\npasv_min_port=%4\npasv_max_port=%5\nport_enable=YES\n"
                          "connect_from_port_20=NO\nseccomp_sandbox=NO\nisolate_network=NO\n"
                          "pam_service_name=%6\nuserlist_enable=NO\nftpd_banner=Test server ready.\n"
                          "guest_enable=YES\nguest_username=%7\nvirtual_use_local_privs=YES\n")
               .arg(ports.port(0))
               .arg(root, secureChrootDir)
               .arg(ports.port(1))
               .arg(ports.port(63))
               .arg(VsftpdPamService, VsftpdFilesOwner) +
           vsftpdTlsConfig(tls);
}

// pam_userdb's user list (a Berkeley DB hash file, which Python's dbm.ndbm writes): user and password.
bool writeUserList(const QString& pathWithoutSuffix, const QString& user, const QString& password)
{
    QProcess python;
    python.start(Python, {QStringLiteral("-c"),
                          QStringLiteral("import dbm.ndbm, sys\n"
                                         "users = dbm.ndbm.open(sys.argv[1], 'n', 0o600)\n"
                                         "users[sys.argv[2]] = sys.stdin.buffer.read()\n"
                                         "users.close()\n"),
                          pathWithoutSuffix, user});
    python.write(password.toUtf8());
    python.closeWriteChannel();
    return python.waitForFinished(StartTimeoutMs) && python.exitStatus() == QProcess::NormalExit &&
           python.exitCode() == 0 && QFileInfo::exists(pathWithoutSuffix + QStringLiteral(".db"));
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
    m_ports.release();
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
    // Into a file, not a pipe: nobody reads a pipe while the test runs, and a server that logs more
    // than the pipe holds (a traceback for each client killed mid-command) would block in the write
    // and greet nobody after that.
    const QString errorFile = m_workDir.filePath(script + QStringLiteral(".stderr"));
    m_process->setStandardErrorFile(errorFile);
    m_process->start(Python, QStringList{FixtureDir + script} + arguments);
    if (!m_process->waitForStarted()) {
        return fail(QStringLiteral("Could not start %1: %2").arg(script, m_process->errorString()));
    }
    const QDeadlineTimer deadline(StartTimeoutMs);
    QByteArray output;
    while (!output.contains('\n')) {
        if (deadline.hasExpired() || !m_process->waitForReadyRead(int(deadline.remainingTime()))) {
            QFile errors(errorFile);
            const QByteArray said = errors.open(QIODevice::ReadOnly) ? errors.readAll() : QByteArray();
            return fail(QStringLiteral("%1 did not report READY: %2").arg(script, QString::fromUtf8(said)));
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

// Starts a daemon that takes its ports from its configuration: configure() writes it for the block of
// ports just claimed and returns the daemon's arguments (none: it failed and said why). A port taken
// meanwhile by a program outside the tests costs a new block and another try.
bool FtpTestServer::startDaemon(const QString& program, const std::function<QStringList()>& configure, bool implicitTls)
{
    for (int attempt = 1;; ++attempt) {
        if (!m_ports.claim()) {
            return fail(QStringLiteral("No free block of %1 loopback ports").arg(PortBlock::Size));
        }
        m_port = m_ports.port(0);
        const QStringList arguments = configure();
        if (arguments.isEmpty()) {
            return false;
        }
        bool portTaken = false;
        if (startAndWaitForPort(program, arguments, implicitTls, &portTaken)) {
            return true;
        }
        if (!portTaken || attempt == StartAttempts) {
            return false;
        }
    }
}

// Waits until the daemon greets on m_port; *portTaken tells whether it stopped because another program
// holds that port.
bool FtpTestServer::startAndWaitForPort(const QString& program, const QStringList& arguments, bool implicitTls,
                                        bool* portTaken)
{
    m_process = std::make_unique<QProcess>();
    m_process->setChildProcessModifier([] { ::setsid(); });
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Into a file, not a pipe nobody reads while the test runs (see startScript).
    const QString outputFile = m_workDir.filePath(QFileInfo(program).fileName() + QStringLiteral(".out"));
    m_process->setStandardOutputFile(outputFile);
    const auto said = [&outputFile] {
        QFile output(outputFile);
        return output.open(QIODevice::ReadOnly) ? QString::fromUtf8(output.readAll()) : QString();
    };
    m_process->start(program, arguments);
    if (!m_process->waitForStarted()) {
        return fail(QStringLiteral("Could not start %1: %2").arg(program, m_process->errorString()));
    }
    const quint16 port = m_port;
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired()) {
        if (m_process->state() == QProcess::NotRunning) {
            *portTaken = !PortBlock::isFree(port);
            return fail(QStringLiteral("%1 stopped: %2").arg(program, said()));
        }
        if (greets(port, implicitTls)) {
            return true;
        }
        QThread::msleep(100);
    }
    return fail(QStringLiteral("%1 did not greet on port %2: %3").arg(program).arg(port).arg(said()));
}

bool FtpTestServer::startVsftpd(const QString& root, const FtpTestTls& tls)
{
    stop();
    m_error.clear();
    m_skipReason.clear();
    const QString vsftpd = QStringLiteral("/usr/sbin/vsftpd");
    if (!QFileInfo::exists(vsftpd) || !QFileInfo::exists(Unshare)) {
        m_skipReason = QStringLiteral("vsftpd or unshare is not installed");
        return fail(m_skipReason);
    }
    if (::geteuid() != 0) {
        m_skipReason = QStringLiteral("vsftpd needs root to log users in");
        return fail(m_skipReason);
    }
    removeEarlierFtpFixtureLeftovers();
    const passwd* owner = ::getpwnam(VsftpdFilesOwner.toUtf8().constData());
    if (!owner || ::chown(QFile::encodeName(root).constData(), owner->pw_uid, owner->pw_gid) != 0) {
        return fail(QStringLiteral("Could not hand %1 to %2").arg(root, VsftpdFilesOwner));
    }
    if (!writeVsftpdLogin()) {
        return false;
    }
    const QString emptyDir = m_workDir.filePath(QStringLiteral("empty"));
    QDir().mkpath(emptyDir);
    const QString configPath = m_workDir.filePath(QStringLiteral("vsftpd.conf"));
    const auto configure = [&]() -> QStringList {
        if (!writeConfigFile(configPath, vsftpdConfig(root, m_ports, emptyDir, tls).toUtf8())) {
            fail(QStringLiteral("Could not write %1").arg(configPath));
            return {};
        }
        // The private /etc/pam.d is mounted in a mount namespace that ends with the server; -n: no
        // record of the mount under /run either.
        return {QStringLiteral("--mount"),
                QStringLiteral("--propagation"),
                QStringLiteral("private"),
                QStringLiteral("/bin/sh"),
                QStringLiteral("-c"),
                QStringLiteral("mount -n --bind \"$1\" /etc/pam.d && exec \"$2\" \"$3\""),
                QStringLiteral("sh"),
                m_workDir.filePath(QStringLiteral("pam.d")),
                vsftpd,
                configPath};
    };
    if (startDaemon(Unshare, configure, tls.implicit)) {
        return true;
    }
    if (m_error.contains(QLatin1String("unshare:")) || m_error.contains(QLatin1String("mount:"))) {
        m_skipReason = QStringLiteral("vsftpd's private log-in service needs a mount namespace: ") + m_error;
    }
    return false;
}

// The one user vsftpd lets in, with a password of its own, and the log-in service that checks both.
bool FtpTestServer::writeVsftpdLogin()
{
    m_user = VsftpdUser;
    m_password = QString::number(QRandomGenerator::system()->generate64(), 36);
    const QString users = m_workDir.filePath(QStringLiteral("users"));
    if (!writeUserList(users, m_user, m_password)) {
        return fail(QStringLiteral("Could not write the user list %1.db").arg(users));
    }
    const QString pamDir = m_workDir.filePath(QStringLiteral("pam.d"));
    const QString service = pamDir + u'/' + VsftpdPamService;
    const QString check = QStringLiteral("pam_userdb.so db=%1\n").arg(users);
    if (!QDir().mkpath(pamDir) ||
        !writeConfigFile(
            service,
            (QStringLiteral("auth required ") + check + QStringLiteral("account required ") + check).toUtf8())) {
        return fail(QStringLiteral("Could not write %1").arg(service));
    }
    return true;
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
    const QString configPath = m_workDir.filePath(QStringLiteral("ftp-proxy.conf"));
    const auto configure = [&]() -> QStringList {
        // Control on the block's first port, passive data on the next 63, active data on the last 64.
        const QString config =
            QStringLiteral("ServerType standalone\nListen 127.0.0.1\nPort %1\nDestinationAddress 127.0.0.1\n"
                           "DestinationPort %2\nDestinationTransferMode client\nPassiveMinDataPort %3\n"
                           "PassiveMaxDataPort %4\nActiveMinDataPort %5\nActiveMaxDataPort %6\nSameAddress yes\n"
                           "User nobody\nGroup nogroup\nLogDestination %7/ftp-proxy.log\nTimeOut 300\n"
                           "AllowMagicUser %8\n")
                .arg(m_ports.port(0))
                .arg(serverPort)
                .arg(m_ports.port(1))
                .arg(m_ports.port(63))
                .arg(m_ports.port(64))
                .arg(m_ports.port(PortBlock::Size - 1))
                .arg(logDir, magicUser ? QStringLiteral("yes") : QStringLiteral("no"));
        if (!writeConfigFile(configPath, config.toUtf8())) {
            fail(QStringLiteral("Could not write %1").arg(configPath));
            return {};
        }
        return {QStringLiteral("-d"), QStringLiteral("-n"), QStringLiteral("-f"), configPath};
    };
    return startDaemon(program, configure);
}

bool StoresWentWithTheirPorts(const QStringList& conversation, bool passive, int stores)
{
    int seen = 0;
    for (qsizetype i = 0; i < conversation.size(); ++i) {
        if (!conversation[i].contains(QLatin1String("STOR "))) {
            continue;
        }
        ++seen;
        if (passive && seen > 1 &&
            (i == 0 || !(conversation[i - 1].contains(QLatin1String("PASV")) ||
                         conversation[i - 1].contains(QLatin1String("EPSV"))))) {
            return false;
        }
    }
    return seen == stores;
}
