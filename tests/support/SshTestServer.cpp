/*
 * Starts SSH servers and an ssh-agent as child processes for tests and ends them by signalling
 * their process groups. Both ways of starting a server first stop the previous one, make the keys
 * if the object has none yet, launch the process and wait for its sign of readiness: a line in
 * sshd's log, or the port number the Python script prints. sshd listens on a port from the claimed
 * block, while the script reports its own. Keys, configuration and logs lie in the object's
 * temporary folder, and after a failure errorString() tells the reason.
 */
#include "SshTestServer.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString Python = QStringLiteral("/usr/bin/python3");
const QString Script = QStringLiteral(QUORVEL_SSH_FIXTURES "/sftp_server.py");
const QString Sshd = QStringLiteral("/usr/sbin/sshd");
const QString Unshare = QStringLiteral("/usr/bin/unshare");
constexpr int StartTimeoutMs = 15000;
constexpr int StartAttempts = 3;

// Runs a tool to its end; false with what it said.
bool runTool(const QString& program, const QStringList& arguments, QString* output,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ok =
        process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    *output = QString::fromUtf8(process.readAll());
    if (!ok) {
        *output = program + QStringLiteral(": ") + process.errorString() + u' ' + *output;
    }
    return ok;
}

// A file that cannot be opened reads as empty, so a log can be polled before it exists.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Expects a process started with setsid as its child modifier: its pid is then also its group's
// id, which kill takes as a negative number.
void stopGroup(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    // Each peer runs in its own process group, so the sessions it forked stop with it.
    const pid_t group = pid_t(process.processId());
    ::kill(-group, SIGTERM);
    // SIGTERM gets three seconds before SIGKILL. The last SIGKILL is for group members that
    // outlived the leader.
    if (!process.waitForFinished(3000)) {
        ::kill(-group, SIGKILL);
        process.waitForFinished(3000);
    }
    ::kill(-group, SIGKILL);
}

} // namespace

SshTestServer::SshTestServer()
{
    // getpwuid returns null when the user id has no account entry. sshd needs the name of the
    // running user, whereas the password is passed only to the Python server.
    const passwd* account = ::getpwuid(::getuid());
    m_user = account ? QString::fromLocal8Bit(account->pw_name) : QStringLiteral("root");
    m_password = QStringLiteral("s3cret-pass");
}

SshTestServer::~SshTestServer()
{
    stop();
}

// Ends a failed start in one step: stop() ends a half-started process and gives back the ports but
// leaves m_error alone, so the message survives.
bool SshTestServer::fail(const QString& message)
{
    m_error = message;
    stop();
    return false;
}

QString SshTestServer::makeHostKey(const QString& name, QString* fingerprint) const
{
    const QString path = m_workDir.filePath(name);
    // ssh-keygen asks before it overwrites a key file, and nobody is there to answer.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".pub"));
    QString said;
    if (!runTool(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                  QString(), QStringLiteral("-f"), path},
                 &said) ||
        !runTool(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-lf"), path + QStringLiteral(".pub"), QStringLiteral("-E"), QStringLiteral("sha256")},
                 &said)) {
        return {};
    }
    *fingerprint = said.section(u' ', 1, 1);
    // The fingerprint is the second field of the listing: "256 SHA256:abc name (ED25519)" gives
    // "SHA256:abc".
    return path;
}

bool SshTestServer::makeKeys()
{
    if (m_keysMade) {
        return true;
    }
    m_hostKey = makeHostKey(QStringLiteral("host_key"), &m_hostKeyFingerprint);
    QString said;
    if (m_hostKey.isEmpty() ||
        !runTool(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                  QString(), QStringLiteral("-f"), userKey()},
                 &said) ||
        !runTool(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                  passphrase(), QStringLiteral("-f"), userKeyWithPassphrase()},
                 &said)) {
        m_error = QStringLiteral("ssh-keygen failed: ") + said;
        return false;
    }
    // Each .pub file is one line ending in a newline, so joining them gives a file that admits
    // both keys.
    const QByteArray authorized =
        readAll(userKey() + QStringLiteral(".pub")) + readAll(userKeyWithPassphrase() + QStringLiteral(".pub"));
    if (!writeAll(m_workDir.filePath(QStringLiteral("authorized_keys")), authorized)) {
        m_error = QStringLiteral("Could not write authorized_keys");
        return false;
    }
    m_keysMade = true;
    return true;
}

QByteArray SshTestServer::knownHostsLine(bool hashed) const
{
    QByteArray name = "[127.0.0.1]:" + QByteArray::number(m_port);
    const QList<QByteArray> key = readAll(m_hostKey + QStringLiteral(".pub")).trimmed().split(' ');
    if (hashed) {
        // The hashed form is |1|salt|hash with both parts in Base64, where the hash is HMAC-SHA1
        // over the whole bracketed name with the salt as key. The salt is as long as a SHA-1
        // digest, 20 bytes.
        QByteArray salt(20, Qt::Uninitialized);
        for (char& c : salt) {
            c = char(QRandomGenerator::global()->bounded(256));
        }
        const QByteArray hash = QMessageAuthenticationCode::hash(name, salt, QCryptographicHash::Sha1);
        name = "|1|" + salt.toBase64() + '|' + hash.toBase64();
    }
    return name + ' ' + key.value(0) + ' ' + key.value(1) + '\n';
}

// On failure the process may still be running, so the caller has to stop it, as startSshd does
// through fail().
bool SshTestServer::launchSshd(bool* portTaken)
{
    const QString config = m_workDir.filePath(QStringLiteral("sshd_config"));
    // Turning off both password methods leaves log-in by key, which prohibit-password still allows
    // for root. StrictModes is off so that sshd does not refuse authorized_keys over the ownership
    // or mode of the folders above it.
    const QByteArray text = "Port " + QByteArray::number(m_port) +
                            "\nListenAddress 127.0.0.1\n"
                            "HostKey " +
                            m_hostKey.toUtf8() + "\nPidFile " +
                            m_workDir.filePath(QStringLiteral("sshd.pid")).toUtf8() + "\nAuthorizedKeysFile " +
                            m_workDir.filePath(QStringLiteral("authorized_keys")).toUtf8() +
                            "\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                            "PermitRootLogin prohibit-password\nStrictModes no\nUsePAM no\n"
                            "Subsystem sftp internal-sftp\nForceCommand internal-sftp\n";
    if (!writeAll(config, text)) {
        m_error = QStringLiteral("Could not write sshd_config");
        return false;
    }
    const QString outputFile = m_workDir.filePath(QStringLiteral("sshd.out"));
    m_process = std::make_unique<QProcess>();
    // unshare and the shell each replace themselves by exec, and -D keeps sshd in the foreground,
    // so the process id QProcess knows stays that of the group leader stopGroup signals. The shell
    // takes the arguments after "sh" as $1 and $2.
    m_process->setChildProcessModifier([] { ::setsid(); });
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // A file instead of a pipe lets the log be read from its beginning as often as needed, here
    // and in sshdLog().
    m_process->setStandardOutputFile(outputFile);
    // sshd insists on /run/sshd: a private /run, in a mount namespace that ends with the server.
    m_process->start(Unshare, {QStringLiteral("--mount"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                               QStringLiteral("mount -n -t tmpfs -o mode=755 tmpfs /run && mkdir -m 755 /run/sshd && "
                                              "exec \"$1\" -D -e -f \"$2\""),
                               QStringLiteral("sh"), Sshd, config});
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired()) {
        const QByteArray said = readAll(outputFile);
        if (said.contains("Server listening on")) {
            return true;
        }
        if (m_process->state() == QProcess::NotRunning) {
            *portTaken = said.contains("Address already in use");
            m_error = QStringLiteral("sshd stopped: ") + QString::fromUtf8(said);
            if (said.contains("unshare:") || said.contains("mount:")) {
                m_skipReason = QStringLiteral("sshd's private /run needs a mount namespace: ") + m_error;
            }
            return false;
        }
        QThread::msleep(20);
    }
    m_error = QStringLiteral("sshd did not start: ") + QString::fromUtf8(readAll(outputFile));
    return false;
}

QByteArray SshTestServer::sshdLog() const
{
    return readAll(m_workDir.filePath(QStringLiteral("sshd.out")));
}

bool SshTestServer::startSshd()
{
    stop();
    m_error.clear();
    m_skipReason.clear();
    if (::getuid() != 0 || !QFile::exists(Sshd) || !QFile::exists(Unshare)) {
        m_skipReason = QStringLiteral("sshd needs root, openssh-server and unshare");
        m_error = m_skipReason;
        return false;
    }
    if (!makeKeys()) {
        return false;
    }
    for (int attempt = 1; attempt <= StartAttempts; ++attempt) {
        if (!m_ports.claim()) {
            return fail(QStringLiteral("No free block of loopback ports"));
        }
        m_port = m_ports.port(0);
        bool portTaken = false;
        if (launchSshd(&portTaken)) {
            return true;
        }
        // Only a taken port is worth another block; any other failure ends the loop.
        if (!portTaken) {
            break;
        }
    }
    const QString error = m_error;
    return fail(error);
}

bool SshTestServer::startAsyncssh(const QString& root, const QStringList& faults, const QString& hostKey)
{
    stop();
    m_error.clear();
    if (!makeKeys()) {
        return false;
    }
    // A given key replaces the one makeKeys set, and its fingerprint is read anew so that
    // hostKeyFingerprint() matches.
    if (!hostKey.isEmpty()) {
        m_hostKey = hostKey;
        QString said;
        runTool(
            QStringLiteral("ssh-keygen"),
            {QStringLiteral("-lf"), hostKey + QStringLiteral(".pub"), QStringLiteral("-E"), QStringLiteral("sha256")},
            &said);
        m_hostKeyFingerprint = said.section(u' ', 1, 1);
    }
    m_process = std::make_unique<QProcess>();
    m_process->setChildProcessModifier([] { ::setsid(); });
    // Standard error is kept apart from the READY line on standard output, and a failed start can
    // quote it from the file.
    const QString errorFile = m_workDir.filePath(QStringLiteral("sftp_server.stderr"));
    m_process->setStandardErrorFile(errorFile);
    m_process->start(Python,
                     QStringList{Script, QStringLiteral("--host-key"), m_hostKey, QStringLiteral("--user"), m_user,
                                 QStringLiteral("--password"), m_password, QStringLiteral("--root"), root} +
                         faults);
    const QDeadlineTimer deadline(StartTimeoutMs);
    QByteArray output;
    while (!output.contains('\n')) {
        // The wait is at least 1 ms even when the deadline passes between the two checks. The loop
        // repeats because the line may arrive in pieces.
        if (deadline.hasExpired() || !m_process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            return fail(QStringLiteral("sftp_server.py did not start: ") + QString::fromUtf8(readAll(errorFile)));
        }
        output += m_process->readAllStandardOutput();
    }
    if (!output.startsWith("READY ")) {
        return fail(QStringLiteral("sftp_server.py said: ") + QString::fromUtf8(output));
    }
    // "READY 40123" followed by a newline gives 40123: the prefix is six characters long, and text
    // that is no number gives port 0.
    m_port = quint16(output.mid(6).trimmed().toUInt());
    return true;
}

void SshTestServer::stop()
{
    // The process has to end before the block is released, or another test process could claim
    // ports still in use. The port, keys and error text remain after a stop.
    if (m_process) {
        stopGroup(*m_process);
        m_process.reset();
    }
    m_ports.release();
}

TestSshAgent::TestSshAgent()
{
    // qgetenv returns an empty array for an unset variable and for an empty one, so the flag is
    // needed to restore the right state.
    m_hadSocket = qEnvironmentVariableIsSet("SSH_AUTH_SOCK");
    m_previousSocket = qgetenv("SSH_AUTH_SOCK");
}

TestSshAgent::~TestSshAgent()
{
    if (m_process) {
        stopGroup(*m_process);
    }
    if (m_hadSocket) {
        qputenv("SSH_AUTH_SOCK", m_previousSocket);
    } else {
        qunsetenv("SSH_AUTH_SOCK");
    }
}

bool TestSshAgent::start(const QString& keyFile)
{
    const QString socket = m_dir.filePath(QStringLiteral("agent.sock"));
    m_process = std::make_unique<QProcess>();
    m_process->setChildProcessModifier([] { ::setsid(); });
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // With -D the agent stays in the foreground, so QProcess holds the agent itself and stopGroup
    // can reach it.
    m_process->start(QStringLiteral("ssh-agent"), {QStringLiteral("-D"), QStringLiteral("-a"), socket});
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!QFile::exists(socket)) {
        if (deadline.hasExpired() || m_process->state() == QProcess::NotRunning) {
            m_error = QStringLiteral("ssh-agent did not start: ") + QString::fromUtf8(m_process->readAll());
            return false;
        }
        QThread::msleep(10);
    }
    // ssh-add finds the agent through a copy of the environment; the test process's own variable
    // changes only once the key is loaded, so a failed start leaves it alone.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SSH_AUTH_SOCK"), socket);
    QString said;
    if (!runTool(QStringLiteral("ssh-add"), {QStringLiteral("-q"), keyFile}, &said, environment)) {
        m_error = QStringLiteral("ssh-add failed: ") + said;
        return false;
    }
    qputenv("SSH_AUTH_SOCK", socket.toLocal8Bit());
    return true;
}
