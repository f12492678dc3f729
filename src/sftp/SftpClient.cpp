/*
 * Writes, renames, measures, lists and removes files in one remote folder over libssh, waiting for
 * the answer to each request. A connection is built in a fixed order: connect, judge the host key,
 * log in, start SFTP, settle the folder; only then do the file methods work. They share one
 * session, the folder that names are joined to, and the text of the last failure with a flag for
 * whether trying again may help. A watchdog limits the waits on the server, and a session that is
 * lost is closed at once, so later calls answer "not connected".
 */
#include "SftpClient.h"

#include "SecretWipe.h"
#include "SftpRenameChannel.h"
#include "SftpWatchdog.h"
#include "TextHelpers.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <libssh/libssh.h>
#include <libssh/sftp.h>

namespace {

// Server texts in messages: control characters escaped, and no longer than a message can bear.
QString quotedServerText(const char* text)
{
    QString quoted = QString::fromUtf8(text ? text : "").trimmed();
    // libssh puts this before the words of an SFTP status; the message names the server already.
    if (quoted.startsWith(QLatin1String("SFTP server: "))) {
        // 13 is the length of the prefix just matched, its closing space included.
        quoted = quoted.mid(13);
    }
    // Shortened before escaping, so the cut cannot split an escape sequence; the escaped text may
    // then be longer than 303 characters.
    if (quoted.size() > 300) {
        quoted = quoted.left(300) + QStringLiteral("...");
    }
    return TextHelpers::escapedControlCharacters(quoted);
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + TextHelpers::escapedControlCharacters(name) + QLatin1Char('"');
}

// Empty when the key cannot be hashed. The hash and its text are both allocated by libssh, and
// each goes back through its own release function.
QString fingerprintOf(ssh_key key)
{
    unsigned char* hash = nullptr;
    size_t length = 0;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != SSH_OK) {
        return {};
    }
    char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    ssh_clean_pubkey_hash(&hash);
    const QString fingerprint = QString::fromLatin1(text ? text : "");
    ssh_string_free_char(text);
    return fingerprint;
}

// The keys known_hosts lists for a host, as libssh reads its lines (hashed names too): for a message
// that names the key the server should have presented.
QStringList listedFingerprints(const QString& knownHostsFile, const QString& host, int port)
{
    QFile file(knownHostsFile);
    // An unreadable file gives an empty list, and checkHostKey then words its message without
    // naming the keys.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // known_hosts names a host on another port in brackets: example.org on port 2222 is looked up
    // as "[example.org]:2222", on port 22 as "example.org".
    const QByteArray name = port == 22 ? host.toUtf8() : '[' + host.toUtf8() + "]:" + QByteArray::number(port);
    QStringList fingerprints;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        struct ssh_knownhosts_entry* entry = nullptr;
        // A line about another host or one that cannot be parsed yields no entry and is passed
        // over.
        if (ssh_known_hosts_parse_line(name.constData(), line.constData(), &entry) == SSH_OK && entry &&
            entry->publickey) {
            fingerprints.append(fingerprintOf(entry->publickey));
        }
        ssh_knownhosts_entry_free(entry);
    }
    // One key may stand on several lines, for instance under a plain and a hashed name.
    fingerprints.removeDuplicates();
    return fingerprints;
}

// A time-out for libssh's own waits (the connection and the key exchange); 0 or less: none.
void setLibsshTimeout(ssh_session session, int ms)
{
    // libssh takes whole seconds and the rest in microseconds: 15500 ms becomes 15 s and 500000
    // µs. "None" is expressed as a wait of one year.
    long seconds = ms > 0 ? ms / 1000 : 365L * 24 * 3600;
    long microseconds = ms > 0 ? (ms % 1000) * 1000L : 0;
    ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &seconds);
    ssh_options_set(session, SSH_OPTIONS_TIMEOUT_USEC, &microseconds);
}

// libssh sets up its cryptography and its locks once per process, and that must be done before two
// threads use it. Loaded as a shared library it does so itself; linked statically it must be asked.
// The static makes that happen once whichever client comes first; uploads make their first client on
// the caller's thread before any session thread starts. Never undone: sessions may live until exit.
void initialiseLibssh()
{
    // Initialisation of a function's static runs once even when several threads arrive together;
    // the others wait until it is done.
    static const bool initialised = ssh_init() == SSH_OK;
    (void)initialised;
}

} // namespace

// Owns the libssh handles and holds what the public methods share. Its helpers report failure by
// returning false, with error and mayPass already set.
struct SftpClient::Impl
{
    SftpClientSettings settings;
    ssh_session session = nullptr;
    sftp_session sftp = nullptr;
    // Works on session, so it has to go before the session is freed.
    std::unique_ptr<SftpRenameChannel> renameChannel;
    SftpWatchdog watchdog;
    QByteArray directory; // absolute, as the server spells it; ends without "/"
    bool posixRename = false;
    // The file this session wrote last, with every write and the close acknowledged by the server, and
    // its size by those acknowledgements: what stat would report for it now.
    QString written;
    // Means something only while written names a file; close() clears the name and leaves this
    // number.
    qint64 writtenSize = -1;
    QString error;
    // Whether the last failure concerned the connection, so that a later try may succeed, rather
    // than being a definite no.
    bool mayPass = false;
    // Outlives close(), so a caller can still show the key's fingerprint after the connection was
    // refused because of it.
    SftpHostKeyCheck hostKey;

    QString peer() const
    {
        // An IPv6 address holds colons itself, so it is bracketed to set it apart from the port:
        // ::1 on port 22 reads "[::1]:22".
        const QString host = settings.host.contains(u':') ? u'[' + settings.host + u']' : settings.host;
        return QStringLiteral("SFTP server %1:%2").arg(host).arg(settings.port);
    }

    void log(const QString& line) const
    {
        if (settings.conversationLog) {
            settings.conversationLog(line);
        }
    }

    // The server's bytes for a file of the folder.
    QByteArray pathOf(const QString& name) const { return directory + '/' + name.toUtf8(); }

    // Every wait for the server has the read time-out once logged in.
    void arm(int limitMs) { watchdog.arm(session ? std::intptr_t(ssh_get_fd(session)) : -1, limitMs); }
    void armRead() { arm(settings.readTimeoutMs); }

    // Takes things down in the order of their dependence: the watchdog that watches the socket,
    // the rename channel, SFTP, then the session. Pointers are nulled, so a second call does
    // nothing more. error, mayPass, hostKey and posixRename are left alone, because callers read
    // them after a failure has closed the session.
    void close()
    {
        watchdog.disarm();
        renameChannel.reset();
        if (sftp) {
            sftp_free(sftp);
            sftp = nullptr;
        }
        if (session) {
            if (ssh_is_connected(session)) {
                ssh_disconnect(session);
            }
            ssh_free(session);
            session = nullptr;
        }
        directory.clear();
        written.clear();
    }

    // Needs SFTP as well as the connection, so it is still false during the host key check and the
    // log-in.
    bool alive() const { return session && sftp && ssh_is_connected(session) != 0; }

    // After a call that failed: its message, and whether the session survived it. A lost or timed out
    // session is ended here, so that no later call reads an old answer.
    // open: a file or folder handle of the failed work, given back to the server (and freed) once the
    // failure is read, before a lost session ends.
    bool fail(const QString& what, sftp_file openFile = nullptr, sftp_dir openDir = nullptr)
    {
        const bool timedOut = watchdog.timedOut();
        watchdog.disarm();
        // Status and message are read before the handles are closed below, since closing is a
        // request of its own and would replace them.
        const int status = sftp ? sftp_get_error(sftp) : SSH_FX_OK;
        // While logging in there is no SFTP session yet, so alive() is false and a failure there
        // counts as lost. Later, a plain refusal such as a denied permission leaves the session
        // usable.
        const bool lost = timedOut || !alive() || ssh_get_error_code(session) == SSH_FATAL ||
                          status == SSH_FX_CONNECTION_LOST || status == SSH_FX_NO_CONNECTION;
        // Divided by 1000.0 to keep fractions: 1500 ms is told as 1.5 s.
        const QString cause = timedOut ? QStringLiteral("no answer within %1 s").arg(settings.readTimeoutMs / 1000.0)
                                       : quotedServerText(session ? ssh_get_error(session) : "the session is closed");
        error = QStringLiteral("%1: could not %2: %3.").arg(peer(), what, cause);
        // Only a lost session makes another try worthwhile; a server that answered with a refusal
        // would likely answer the same again.
        mayPass = lost;
        log(QStringLiteral("< ") + error);
        if (openFile || openDir) {
            // Giving the handle back waits for the server too, so it needs a limit of its own.
            arm(settings.readTimeoutMs); // on a lost session these fail at once
            if (openFile) {
                (void)sftp_close(openFile);
            }
            if (openDir) {
                (void)sftp_closedir(openDir);
            }
            watchdog.disarm();
        }
        if (lost) {
            close();
        }
        return false;
    }

    // Unlike fail, this ends the session in every case. It is for failures after which the
    // connection is of no use, or was never made.
    bool refuse(const QString& message, bool passing = false)
    {
        error = message;
        mayPass = passing;
        log(QStringLiteral("< ") + message);
        close();
        return false;
    }

    bool checkHostKey();
    bool logIn();
    bool tryKeyFile(QStringList* tried, QString* missing);
    bool tryKeyboardInteractive();
};

bool SftpClient::Impl::checkHostKey()
{
    // Runs before logIn, so no password or key is offered to a server whose host key was not
    // accepted. Each refusal closes the session.
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(session, &key) != SSH_OK) {
        return refuse(
            QStringLiteral("%1 presented no host key: %2.").arg(peer(), quotedServerText(ssh_get_error(session))));
    }
    // Filled in before the judgement, so that type and fingerprint are available to the caller
    // even when the key is refused.
    hostKey.type = QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(key)));
    hostKey.fingerprint = fingerprintOf(key);
    ssh_key_free(key);

    // Without a known_hosts file this stays NotListed, and the key trusted by the project is all
    // that remains to judge by.
    KnownHostsAnswer known = KnownHostsAnswer::NotListed;
    QString knownFingerprint;
    if (!settings.knownHostsFile.isEmpty()) {
        switch (ssh_session_is_known_server(session)) {
        case SSH_KNOWN_HOSTS_OK:
            known = KnownHostsAnswer::Matches;
            break;
        case SSH_KNOWN_HOSTS_CHANGED:
        // OTHER means that the host is listed, but with a key of another type. It is treated like
        // a changed key, not like an unknown host.
        case SSH_KNOWN_HOSTS_OTHER: {
            known = KnownHostsAnswer::Differs;
            knownFingerprint =
                listedFingerprints(settings.knownHostsFile, settings.host, settings.port).join(QStringLiteral(", "));
            break;
        }
        // NOT_FOUND means that the known_hosts file does not exist, which counts the same as a
        // host that is not listed in it.
        case SSH_KNOWN_HOSTS_NOT_FOUND:
        case SSH_KNOWN_HOSTS_UNKNOWN:
            break;
        case SSH_KNOWN_HOSTS_ERROR:
            known = KnownHostsAnswer::Unreadable;
            break;
        }
    }
    const HostKeyJudgement judgement = JudgeHostKey(hostKey.fingerprint, known, settings.trustedHostKey);
    hostKey.verdict = judgement.verdict;
    hostKey.trustedByProject = judgement.trustedByProject;
    const QString presented = QStringLiteral("%1 key %2").arg(hostKey.type, hostKey.fingerprint);
    switch (judgement.verdict) {
    case HostKeyVerdict::Accepted:
        log(QStringLiteral("< host key %1 (%2)")
                .arg(presented, judgement.trustedByProject ? QStringLiteral("trusted by the project")
                                                           : QStringLiteral("in known_hosts")));
        return true;
    case HostKeyVerdict::Unknown:
        return refuse(QStringLiteral("The host key of %1 is not known: %2. Compare it with the fingerprint your "
                                     "hosting provider gives; to trust it, use Test This Connection or "
                                     "\"quorvel test-connection PROJECT.prj --trust=%3\".")
                          .arg(peer(), presented, hostKey.fingerprint));
    case HostKeyVerdict::Changed: {
        // known_hosts and the project can each disagree with the presented key; the message joins
        // whichever apply with "and".
        QStringList held;
        if (known == KnownHostsAnswer::Differs) {
            held.append(knownFingerprint.isEmpty()
                            ? QStringLiteral("%1 lists another key for it").arg(settings.knownHostsFile)
                            : QStringLiteral("%1 lists %2 for it").arg(settings.knownHostsFile, knownFingerprint));
        }
        // The trusted key is named only if it parses as a fingerprint, which also makes the
        // dereference below valid.
        if (ParseHostKeyFingerprint(settings.trustedHostKey) && !judgement.trustedByProject) {
            held.append(QStringLiteral("the project trusts %1").arg(*ParseHostKeyFingerprint(settings.trustedHostKey)));
        }
        return refuse(QStringLiteral("The host key of %1 has changed: it presented the %2, but %3. Someone may be "
                                     "between you and the server, so nothing was sent. If the host confirms the "
                                     "new key, remove the old one (ssh-keygen -R for known_hosts, or trust the new "
                                     "key with \"quorvel test-connection PROJECT.prj --trust=%4\").")
                          .arg(peer(), presented, held.join(QStringLiteral(" and ")), hostKey.fingerprint));
    }
    case HostKeyVerdict::Unreadable:
        break;
    }
    // Reached only for the Unreadable verdict; the other cases have returned.
    return refuse(QStringLiteral("The host key of %1 could not be checked: %2 could not be read (%3).")
                      .arg(peer(), settings.knownHostsFile, quotedServerText(ssh_get_error(session))));
}

// The key file's own failures (missing, unreadable, a passphrase nobody gave) are told as what is
// missing, after the other ways were tried.
bool SftpClient::Impl::tryKeyFile(QStringList* tried, QString* missing)
{
    const QString file = settings.privateKeyFile;
    if (!QFileInfo(file).isFile()) {
        *missing = QStringLiteral("the private key file %1 does not exist").arg(file);
        return false;
    }
    QByteArray passphrase = settings.passphrase.toUtf8();
    ssh_key key = nullptr;
    const QByteArray path = QFile::encodeName(file);
    // Without a stored passphrase a null pointer is passed, which is enough for a key file that is
    // not encrypted.
    int imported = ssh_pki_import_privkey_file(
        path.constData(), passphrase.isEmpty() ? nullptr : passphrase.constData(), nullptr, nullptr, &key);
    // The question is asked only when no passphrase is stored. A stored one that does not fit
    // leads straight to the failure message.
    if (imported != SSH_OK && passphrase.isEmpty() && settings.askPassphrase) {
        watchdog.disarm(); // a person is typing
        std::optional<QString> typed = settings.askPassphrase(file);
        if (typed && !typed->isEmpty()) {
            passphrase = typed->toUtf8();
            WipeSecret(*typed);
            imported = ssh_pki_import_privkey_file(path.constData(), passphrase.constData(), nullptr, nullptr, &key);
        }
        // The log-in goes on with a fresh connect time-out, so the time spent typing is not
        // counted against the server.
        arm(settings.connectTimeoutMs);
    }
    // Noted before the wipe empties the passphrase, because the message below depends on it.
    const bool hadPassphrase = !passphrase.isEmpty();
    WipeSecret(passphrase);
    if (imported != SSH_OK) {
        *missing =
            !hadPassphrase
                ? QStringLiteral("the private key file %1 could not be read; if it has a passphrase, store it "
                                 "in the project (PrivateKeyPassphrase)")
                      .arg(file)
                : QStringLiteral("the private key file %1 could not be opened with the passphrase given").arg(file);
        return false;
    }
    // Added only once the key has been loaded, so the final message lists the ways really tried; a
    // file that failed to load is told through missing.
    tried->append(QStringLiteral("the key file %1").arg(file));
    log(QStringLiteral("> log in as %1 with the key file %2").arg(settings.username, file));
    const int result = ssh_userauth_publickey(session, nullptr, key);
    ssh_key_free(key);
    // Anything short of full success, a partial success included, sends logIn on to its next way.
    return result == SSH_AUTH_SUCCESS;
}

// Servers that ask for the password through PAM offer "keyboard-interactive" in place of "password":
// the one hidden prompt gets the password.
bool SftpClient::Impl::tryKeyboardInteractive()
{
    // Answers are sent by the next call, so a normal exchange takes two rounds: the first returns
    // the prompt, the second the result. The limit of four stops a server that keeps asking.
    for (int round = 0; round < 4; ++round) {
        int result = ssh_userauth_kbdint(session, nullptr, nullptr);
        if (result != SSH_AUTH_INFO) {
            return result == SSH_AUTH_SUCCESS;
        }
        const int prompts = ssh_userauth_kbdint_getnprompts(session);
        for (int i = 0; i < prompts; ++i) {
            // Starts as "visible", so a prompt that could not be read is not given the password.
            char echo = 1;
            (void)ssh_userauth_kbdint_getprompt(session, unsigned(i), &echo);
            QByteArray password = settings.password.toUtf8();
            const bool answered =
                !echo && ssh_userauth_kbdint_setanswer(session, unsigned(i), password.constData()) >= 0;
            WipeSecret(password);
            if (!answered) {
                return false; // a question other than the password: nobody here can answer it
            }
        }
    }
    return false;
}

// Tries the key file, then the agent, then the password, and stops at the first that is accepted.
// A way is skipped when it is not set up or the server does not offer it.
bool SftpClient::Impl::logIn()
{
    // libssh can list the server's methods only after this request. It also succeeds outright for
    // an account that needs no proof.
    const int none = ssh_userauth_none(session, nullptr);
    if (none == SSH_AUTH_SUCCESS) {
        return true;
    }
    if (none == SSH_AUTH_ERROR) {
        return fail(QStringLiteral("log in"));
    }
    if (const char* banner = ssh_get_issue_banner(session)) {
        log(QStringLiteral("< ") + quotedServerText(banner));
        // The issue banner is a copy that belongs to the caller, unlike the server banner in
        // connectAndLogin, which stays with the session.
        ssh_string_free_char(const_cast<char*>(banner));
    }
    const int methods = ssh_userauth_list(session, nullptr);
    QStringList tried;
    QString missing;
    if (!settings.privateKeyFile.isEmpty() && (methods & SSH_AUTH_METHOD_PUBLICKEY) && tryKeyFile(&tried, &missing)) {
        return true;
    }
    const bool agent = settings.useAgent && !qEnvironmentVariableIsEmpty("SSH_AUTH_SOCK");
    if (agent && (methods & SSH_AUTH_METHOD_PUBLICKEY)) {
        tried.append(QStringLiteral("the SSH agent's keys"));
        log(QStringLiteral("> log in as %1 with the SSH agent").arg(settings.username));
        if (ssh_userauth_agent(session, nullptr) == SSH_AUTH_SUCCESS) {
            return true;
        }
    }
    if (!settings.password.isEmpty() && (methods & (SSH_AUTH_METHOD_PASSWORD | SSH_AUTH_METHOD_INTERACTIVE))) {
        tried.append(QStringLiteral("the password"));
        log(QStringLiteral("> log in as %1 with the password").arg(settings.username));
        bool loggedIn = false;
        // Keyboard-interactive is used only when plain "password" is not offered, so a refused
        // password is not sent a second time by the other method.
        if (methods & SSH_AUTH_METHOD_PASSWORD) {
            QByteArray password = settings.password.toUtf8();
            loggedIn = ssh_userauth_password(session, nullptr, password.constData()) == SSH_AUTH_SUCCESS;
            WipeSecret(password);
        } else {
            loggedIn = tryKeyboardInteractive();
        }
        if (loggedIn) {
            return true;
        }
    }
    // A dropped or timed-out connection makes the attempts above return false just as a refusal
    // does. It is told apart here because it may pass, while refused credentials will not.
    if (watchdog.timedOut() || !ssh_is_connected(session)) {
        return fail(QStringLiteral("log in"));
    }
    QString message = tried.isEmpty()
                          ? QStringLiteral("%1: nothing to log in with as %2: no password, no private key file and no "
                                           "SSH agent (SSH_AUTH_SOCK)")
                                .arg(peer(), settings.username)
                          : QStringLiteral("%1 refused the log-in of %2 (tried %3)")
                                .arg(peer(), settings.username, tried.join(QStringLiteral(", ")));
    // The key file's problem is added even when other ways were tried, since it may be the real
    // reason for the failure.
    if (!missing.isEmpty()) {
        message += QStringLiteral("; ") + missing;
    }
    return refuse(message + u'.');
}

SftpClient::SftpClient() : d(std::make_unique<Impl>())
{
    initialiseLibssh();
}

// The session is ended before the secrets in the settings are overwritten.
SftpClient::~SftpClient()
{
    d->close();
    WipeSecret(d->settings.password);
    WipeSecret(d->settings.passphrase);
}

// Gives the live settings, not a copy. Host, port and credentials count at the next
// connectAndLogin; a changed read time-out applies from the next request.
SftpClientSettings& SftpClient::settings()
{
    return d->settings;
}

// Can be called again on the same client: an earlier session is closed and its results are reset
// first. On failure the session is closed, and errorString and failureMayPass tell why.
bool SftpClient::connectAndLogin()
{
    d->close();
    d->error.clear();
    d->mayPass = false;
    d->hostKey = {};
    d->posixRename = false;
    const SftpClientSettings& s = d->settings;
    // Checked before libssh sees the name, because libssh would take the part before an "@" as the
    // user name.
    if (s.host.isEmpty() || s.host.contains(u'@') || TextHelpers::holdsLineBreak(s.host) || s.host.contains(u' ')) {
        return d->refuse(QStringLiteral("The SFTP host name %1 is not a host name.").arg(quoted(s.host)));
    }
    if (s.port < 1 || s.port > 65535) {
        return d->refuse(QStringLiteral("The SFTP port %1 is not a port number.").arg(s.port));
    }
    d->session = ssh_new();
    if (!d->session) {
        return d->refuse(QStringLiteral("The SSH library could not start a session."));
    }
    const QByteArray host = s.host.toUtf8();
    const QByteArray user = s.username.toUtf8();
    const QByteArray knownHosts = QFile::encodeName(s.knownHostsFile);
    int port = s.port;
    bool processConfig = false; // the project says where to go; ~/.ssh/config does not add to it
    ssh_options_set(d->session, SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
    ssh_options_set(d->session, SSH_OPTIONS_HOST, host.constData());
    ssh_options_set(d->session, SSH_OPTIONS_PORT, &port);
    // Every SFTP request waits for its answer: a request held back for an acknowledgement (Nagle's
    // rule) would wait on nothing else.
    int noDelay = 1;
    ssh_options_set(d->session, SSH_OPTIONS_NODELAY, &noDelay);
    // When no name is set, libssh falls back to the name of the local user.
    if (!s.username.isEmpty()) {
        ssh_options_set(d->session, SSH_OPTIONS_USER, user.constData());
    }
    // With the option unset libssh would use its default file, but checkHostKey does not consult
    // known_hosts in that case.
    if (!s.knownHostsFile.isEmpty()) {
        ssh_options_set(d->session, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData());
    }
    // These limits cover ssh_connect itself, during which there is no connected socket yet for the
    // watchdog to watch.
    setLibsshTimeout(d->session, s.connectTimeoutMs);
    d->log(QStringLiteral("> connect to %1:%2").arg(s.host).arg(s.port));
    if (ssh_connect(d->session) != SSH_OK) {
        const QString cause = quotedServerText(ssh_get_error(d->session));
        // A host that does not answer or refuses may answer later; a name that does not resolve too.
        return d->refuse(QStringLiteral("Could not connect to %1: %2.").arg(d->peer(), cause), true);
    }
    if (const char* banner = ssh_get_serverbanner(d->session)) {
        d->log(QStringLiteral("< ") + quotedServerText(banner));
    }
    // One limit spans the host key check and the log-in together; only a question for a passphrase
    // starts it anew.
    d->arm(s.connectTimeoutMs);
    // The failing step has already set the error and closed the session.
    if (!d->checkHostKey() || !d->logIn()) {
        return false;
    }
    d->armRead();
    d->sftp = sftp_new(d->session);
    if (!d->sftp || sftp_init(d->sftp) != SSH_OK) {
        if (d->alive() || d->sftp) {
            d->fail(QStringLiteral("start SFTP (is it offered for this account?)"));
        } else {
            d->refuse(QStringLiteral("%1: could not start SFTP: %2.")
                          .arg(d->peer(), quotedServerText(ssh_get_error(d->session))),
                      true);
        }
        // fail keeps a session that still answers, but without SFTP it is of no use here, so it is
        // closed in any case.
        d->close();
        return false;
    }
    d->watchdog.disarm();
    // Decides which of its two ways rename takes, and is what renameReplaces reports.
    d->posixRename = sftp_extension_supported(d->sftp, "posix-rename@openssh.com", "1") != 0;
    d->log(QStringLiteral("< SFTP version %1%2")
               .arg(sftp_server_version(d->sftp))
               .arg(d->posixRename ? QStringLiteral(", atomic rename (posix-rename@openssh.com)")
                                   : QStringLiteral(", no atomic rename")));
    d->renameChannel = std::make_unique<SftpRenameChannel>(d->session);
    // Until changeDirectory: the folder the log-in starts in.
    return changeDirectory(QString());
}

// Sets the folder that later file names are joined to. It changes only on success, so after a
// missing folder or a plain file the earlier one stays in use and the session lives on.
bool SftpClient::changeDirectory(const QString& remoteDirectory)
{
    if (!d->alive()) {
        return d->refuse(QStringLiteral("%1: not connected.").arg(d->peer()));
    }
    if (TextHelpers::holdsLineBreak(remoteDirectory)) {
        d->error = QStringLiteral("The remote folder %1 holds a line break.").arg(quoted(remoteDirectory));
        d->mayPass = false;
        return false;
    }
    // An empty name asks for ".", which the server resolves to the folder the log-in starts in.
    const QByteArray wanted = remoteDirectory.isEmpty() ? QByteArray(".") : remoteDirectory.toUtf8();
    d->log(QStringLiteral("> change to the folder ") +
           quoted(remoteDirectory.isEmpty() ? QStringLiteral(".") : remoteDirectory));
    d->armRead();
    sftp_attributes attributes = sftp_stat(d->sftp, wanted.constData());
    if (!attributes) {
        // Handled apart from fail to give a message that says what to do; the session has to be
        // alive for the status to be an answer to this request.
        if (d->alive() && sftp_get_error(d->sftp) == SSH_FX_NO_SUCH_FILE) {
            d->watchdog.disarm();
            d->error = QStringLiteral("The folder %1 does not exist on %2; create it on the server first.")
                           .arg(quoted(remoteDirectory), d->peer());
            d->mayPass = false;
            d->log(QStringLiteral("< ") + d->error);
            return false;
        }
        return d->fail(QStringLiteral("open the folder ") + quoted(remoteDirectory));
    }
    const bool folder = attributes->type == SSH_FILEXFER_TYPE_DIRECTORY;
    sftp_attributes_free(attributes);
    if (!folder) {
        d->watchdog.disarm();
        d->error = QStringLiteral("%1 on %2 is not a folder.").arg(quoted(remoteDirectory), d->peer());
        d->mayPass = false;
        return false;
    }
    // The absolute form is kept, so that later paths do not depend on how the server resolves
    // relative ones.
    char* absolute = sftp_canonicalize_path(d->sftp, wanted.constData());
    if (!absolute) {
        return d->fail(QStringLiteral("open the folder ") + quoted(remoteDirectory));
    }
    d->watchdog.disarm();
    d->directory = QByteArray(absolute);
    ssh_string_free_char(absolute);
    // "/srv/www/" becomes "/srv/www", to which pathOf adds "/name". A lone "/" passes the loop and
    // is emptied below, giving "/name" and not "//name".
    while (d->directory.size() > 1 && d->directory.endsWith('/')) {
        d->directory.chop(1);
    }
    if (d->directory == "/") {
        d->directory.clear(); // pathOf adds the one "/"
    }
    return true;
}

// Creates the file or overwrites it from the start. A failure on the way can leave a partly
// written file under that name.
bool SftpClient::putBytes(const QByteArray& bytes, const QString& name)
{
    if (!d->alive()) {
        return d->refuse(QStringLiteral("%1: not connected.").arg(d->peer()), true);
    }
    d->log(QStringLiteral("> write %1 (%2 bytes)").arg(quoted(name)).arg(bytes.size()));
    // Forgotten before the file is touched, so that after a failed write size() asks the server
    // and does not repeat an old number.
    d->written.clear();
    const QByteArray path = d->pathOf(name);
    d->armRead();
    sftp_file file = sftp_open(d->sftp, path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!file) {
        return d->fail(QStringLiteral("create ") + quoted(name));
    }
    qsizetype done = 0;
    // A call may take fewer bytes than offered: if 32000 of 100000 are taken, the next one starts
    // at 32000. Empty content skips the loop and still leaves an empty file. The watchdog is armed
    // anew for each call, so the limit applies to one request and not to the whole file.
    while (done < bytes.size()) {
        d->armRead();
        const ssize_t written = sftp_write(file, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0) {
            return d->fail(QStringLiteral("write ") + quoted(name), file);
        }
        done += written;
    }
    d->armRead();
    // sftp_close frees the handle even when it fails, so the handle is not passed on to fail.
    if (sftp_close(file) != SSH_OK) {
        return d->fail(QStringLiteral("finish ") + quoted(name));
    }
    d->watchdog.disarm();
    // Recorded only after the close succeeded, since size() answers from these two without asking
    // the server.
    d->written = name;
    d->writtenSize = done;
    return true;
}

// Returns -1 for a missing file, for a failed request and for an answer without a size. A missing
// file is no error: the session goes on and errorString is not touched.
qint64 SftpClient::size(const QString& name)
{
    if (!d->alive()) {
        d->refuse(QStringLiteral("%1: not connected.").arg(d->peer()), true);
        return -1;
    }
    if (name == d->written) {
        // Every write was answered for its bytes at its offset of a file opened empty, and so was the
        // close: a stat would cost a round trip (a fifth of a page's time) to learn the same size.
        d->log(QStringLiteral("< size %1 (every write of %2 acknowledged)").arg(d->writtenSize).arg(quoted(name)));
        return d->writtenSize;
    }
    d->log(QStringLiteral("> stat ") + quoted(name));
    d->armRead();
    sftp_attributes attributes = sftp_stat(d->sftp, d->pathOf(name).constData());
    if (!attributes) {
        if (d->alive() && sftp_get_error(d->sftp) == SSH_FX_NO_SUCH_FILE) {
            d->watchdog.disarm();
            return -1;
        }
        d->fail(QStringLiteral("ask for the size of ") + quoted(name));
        return -1;
    }
    d->watchdog.disarm();
    // The size field is filled in only when the server set this flag.
    const qint64 size = (attributes->flags & SSH_FILEXFER_ATTR_SIZE) ? qint64(attributes->size) : -1;
    sftp_attributes_free(attributes);
    d->log(QStringLiteral("< size %1").arg(size));
    return size;
}

SftpRenameOutcome SftpClient::rename(const QString& from, const QString& to)
{
    if (!d->alive()) {
        d->refuse(QStringLiteral("%1: not connected.").arg(d->peer()), true);
        return SftpRenameOutcome::Failed;
    }
    const QString what = QStringLiteral("rename %1 to %2").arg(quoted(from), quoted(to));
    // Either name may be the remembered file, which would then be gone or replaced.
    d->written.clear();
    d->armRead();
    // The extension replaces an existing target in one step and goes through the separate rename
    // channel; without it, libssh's ordinary rename is used.
    if (d->posixRename) {
        d->log(QStringLiteral("> ") + what + QStringLiteral(" (posix-rename@openssh.com)"));
        const SftpRenameChannel::Answer answer = d->renameChannel->rename(d->pathOf(from), d->pathOf(to));
        d->watchdog.disarm();
        if (answer.answered && answer.status == SSH_FX_OK) {
            return SftpRenameOutcome::Renamed;
        }
        if (!answer.answered) {
            // The channel cannot be trusted any more, nor the session under it.
            d->error = QStringLiteral("%1: could not %2: %3.")
                           .arg(d->peer(), what,
                                d->watchdog.timedOut()
                                    ? QStringLiteral("no answer within %1 s").arg(d->settings.readTimeoutMs / 1000.0)
                                    : TextHelpers::escapedControlCharacters(answer.message));
            d->mayPass = true;
            d->log(QStringLiteral("< ") + d->error);
            d->close();
            return SftpRenameOutcome::Failed;
        }
        // The server answered and said no, so the session is kept and the failure is marked as one
        // that will not pass by itself.
        d->error = QStringLiteral("%1: could not %2: %3.")
                       .arg(d->peer(), what, quotedServerText(answer.message.toUtf8().constData()));
        d->mayPass = false;
        d->log(QStringLiteral("< ") + d->error);
        return answer.status == SSH_FX_NO_SUCH_FILE ? SftpRenameOutcome::SourceRefused : SftpRenameOutcome::Refused;
    }
    d->log(QStringLiteral("> ") + what);
    if (sftp_rename(d->sftp, d->pathOf(from).constData(), d->pathOf(to).constData()) == SSH_OK) {
        d->watchdog.disarm();
        return SftpRenameOutcome::Renamed;
    }
    // Read before fail, which may close the session and free the SFTP handle that holds the
    // status.
    const int status = sftp_get_error(d->sftp);
    d->fail(what);
    // fail sets mayPass exactly when the session was lost; otherwise the server's refusal is
    // sorted by its status.
    if (d->mayPass) {
        return SftpRenameOutcome::Failed;
    }
    return status == SSH_FX_NO_SUCH_FILE ? SftpRenameOutcome::SourceRefused : SftpRenameOutcome::Refused;
}

// A file that does not exist is a failure here too, unlike in size().
bool SftpClient::remove(const QString& name)
{
    if (!d->alive()) {
        return d->refuse(QStringLiteral("%1: not connected.").arg(d->peer()), true);
    }
    d->log(QStringLiteral("> remove ") + quoted(name));
    d->written.clear();
    d->armRead();
    if (sftp_unlink(d->sftp, d->pathOf(name).constData()) != SSH_OK) {
        return d->fail(QStringLiteral("remove ") + quoted(name));
    }
    d->watchdog.disarm();
    return true;
}

// Maps names to sizes. An empty map means that the folder holds no regular files with a known
// size; nullopt means that the list could not be read to its end.
std::optional<QHash<QString, qint64>> SftpClient::listFiles()
{
    if (!d->alive()) {
        d->refuse(QStringLiteral("%1: not connected.").arg(d->peer()), true);
        return std::nullopt;
    }
    d->log(QStringLiteral("> list the folder"));
    // The root is stored as an empty path for pathOf, so it has to be spelled out here.
    const QByteArray folder = d->directory.isEmpty() ? QByteArray("/") : d->directory;
    d->armRead();
    sftp_dir dir = sftp_opendir(d->sftp, folder.constData());
    if (!dir) {
        d->fail(QStringLiteral("list the folder"));
        return std::nullopt;
    }
    QHash<QString, qint64> files;
    for (;;) {
        d->armRead();
        sftp_attributes entry = sftp_readdir(d->sftp, dir);
        // Null stands for both the end of the folder and an error; sftp_dir_eof below tells them
        // apart, so that a broken-off list is not taken for a complete one.
        if (!entry) {
            break;
        }
        // Folders, symbolic links and entries without a size are left out.
        if (entry->type == SSH_FILEXFER_TYPE_REGULAR && (entry->flags & SSH_FILEXFER_ATTR_SIZE) && entry->name) {
            files.insert(QString::fromUtf8(entry->name), qint64(entry->size));
        }
        sftp_attributes_free(entry);
    }
    if (!sftp_dir_eof(dir)) {
        d->fail(QStringLiteral("list the folder"), nullptr, dir);
        return std::nullopt;
    }
    d->armRead();
    // The handle is freed even when closing fails, so it is not given to fail again.
    if (sftp_closedir(dir) != SSH_OK) {
        d->fail(QStringLiteral("list the folder"));
        return std::nullopt;
    }
    d->watchdog.disarm();
    d->log(QStringLiteral("< %1 file(s)").arg(files.size()));
    return files;
}

// Known only after SFTP has started; the answer stays after disconnect until the next
// connectAndLogin resets it.
bool SftpClient::renameReplaces() const
{
    return d->posixRename;
}

bool SftpClient::failureMayPass() const
{
    return d->mayPass;
}

bool SftpClient::connected() const
{
    return d->alive();
}

QString SftpClient::peer() const
{
    return d->peer();
}

void SftpClient::disconnect()
{
    d->close();
}

// Successful file operations do not clear the text, so it describes the latest failure and should
// be read only after a call has failed.
QString SftpClient::errorString() const
{
    return d->error;
}

// Refers to the client's own record, which the next connectAndLogin overwrites. It is empty when
// the connection failed before a key was presented.
const SftpHostKeyCheck& SftpClient::hostKey() const
{
    return d->hostKey;
}
