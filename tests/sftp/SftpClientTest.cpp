// The SFTP client against OpenSSH's sshd and asyncssh on loopback: which host keys are accepted, every
// way of logging in, the folder's files, and faults (time-outs, server texts with control characters).

#include "SftpClient.h"

#include "SftpHostKey.h"
#include "SshTestServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Truncating makes each call replace the whole file, which the tests rely on when they rewrite
// known_hosts. The bytes are flushed and the file closed when file goes out of scope, so a client
// can read them as soon as this returns. A failed QVERIFY marks the running test as failed but
// returns only from this helper.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The placeholder keeps a file that cannot be opened apart from an empty one, so a failed QCOMPARE
// shows which of the two it was.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

// Qt Test runs the private slots in order of declaration, and each slot with a _data partner once
// per row of it. One sshd, started in initTestCase, serves the tests that call pointAtSshd; the
// password, stall and escaping tests start an asyncssh server of their own. A QSKIP or QFAIL in
// initTestCase keeps all the other slots from running, the asyncssh ones included.
class SftpClientTest : public QObject
{
    Q_OBJECT

private:
    SshTestServer m_sshd;
    QTemporaryDir m_folder;   // the remote folder sshd's sessions work in
    QTemporaryDir m_userHome; // holds known_hosts

    QString knownHosts() const { return m_userHome.filePath(QStringLiteral("known_hosts")); }

    // A client for sshd, logging in with the plain key and trusting the server through known_hosts.
    void pointAtSshd(SftpClient& client)
    {
        // settings() hands out the client's own settings, so changes a test makes through it after
        // this call still count, provided they come before connectAndLogin().
        SftpClientSettings& s = client.settings();
        s.host = QStringLiteral("127.0.0.1");
        s.port = m_sshd.port();
        s.username = m_sshd.user();
        s.privateKeyFile = m_sshd.userKey();
        s.knownHostsFile = knownHosts();
        s.connectTimeoutMs = 10000;
        s.readTimeoutMs = 10000;
        // Written anew for each client, because an earlier row may have removed the file or put
        // another key in it. A test that wants different contents has to change the file after
        // calling pointAtSshd.
        writeFile(knownHosts(), m_sshd.knownHostsLine());
    }

private slots:
    void initTestCase()
    {
        qunsetenv("SSH_AUTH_SOCK"); // the agent of whoever runs the tests is not asked
        if (!m_sshd.startSshd()) {
            // A skip reason means this machine cannot run sshd for the tests, which is no failure;
            // without one, the failed start is an error.
            if (!m_sshd.skipReason().isEmpty()) {
                QSKIP(qPrintable(m_sshd.skipReason()));
            }
            QFAIL(qPrintable(m_sshd.errorString()));
        }
    }

    void fingerprintForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parsed"); // empty: refused
        // The prefix is followed by 43 base64 characters: 32 bytes of SHA-256 take 44 with
        // padding, and OpenSSH leaves out the final equals sign.
        const QString valid = QStringLiteral("SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s");
        QTest::newRow("as OpenSSH prints it") << valid << valid;
        // Accepted spellings must come out in the one form OpenSSH prints, since the expected
        // value is valid itself and not the text as typed.
        QTest::newRow("any case of the prefix, blanks, padding")
            << QStringLiteral("  sha256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s= ") << valid;
        // 42 characters carry 252 bits, too few for the 256 of a SHA-256 digest.
        QTest::newRow("one character short") << valid.chopped(1) << QString();
        // The exclamation mark brings the length back to 43, so only the base64 alphabet can be
        // the reason for refusing this row.
        QTest::newRow("not base64") << valid.chopped(1) + u'!' << QString();
        QTest::newRow("a certificate's hex fingerprint") << QString(64, u'a') << QString();
        QTest::newRow("MD5 form") << QStringLiteral("MD5:aa:bb") << QString();
    }
    void fingerprintForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, parsed);
        // A refusal comes back as an empty optional; value_or turns it into the empty string that
        // the refused rows expect.
        QCOMPARE(ParseHostKeyFingerprint(text).value_or(QString()), parsed);
    }

    // The one rule, for every combination that matters: accepted when a source vouches for the key and
    // none names another.
    void hostKeyRule_data()
    {
        // The enums travel as int, so they need no metatype declaration for QFETCH and no toString
        // for QCOMPARE.
        QTest::addColumn<int>("knownHosts");
        QTest::addColumn<QString>("trusted");
        QTest::addColumn<int>("verdict");
        const QString presented = QStringLiteral("SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s");
        // Well formed and of the same length as presented, differing only in its first four
        // characters, so the verdict rests on the comparison and not on a parse error.
        const QString other = QStringLiteral("SHA256:AAAAztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s");
        using K = KnownHostsAnswer;
        using V = HostKeyVerdict;
        QTest::newRow("known") << int(K::Matches) << QString() << int(V::Accepted);
        QTest::newRow("trusted") << int(K::NotListed) << presented << int(V::Accepted);
        QTest::newRow("known and trusted") << int(K::Matches) << presented << int(V::Accepted);
        QTest::newRow("unknown") << int(K::NotListed) << QString() << int(V::Unknown);
        QTest::newRow("changed in known_hosts") << int(K::Differs) << QString() << int(V::Changed);
        // A differing entry in known_hosts outweighs the project's trust, even when the project
        // names exactly the key presented.
        QTest::newRow("changed in known_hosts, trusted") << int(K::Differs) << presented << int(V::Changed);
        QTest::newRow("the project trusts another") << int(K::NotListed) << other << int(V::Changed);
        // The same holds the other way round: a match in known_hosts does not help once the
        // project names another key.
        QTest::newRow("known, the project trusts another") << int(K::Matches) << other << int(V::Changed);
        QTest::newRow("unreadable known_hosts") << int(K::Unreadable) << QString() << int(V::Unreadable);
        // An unreadable known_hosts contradicts nothing, so the project's fingerprint is enough
        // here; in the row above, with no other source, it decides the verdict.
        QTest::newRow("unreadable known_hosts, trusted") << int(K::Unreadable) << presented << int(V::Accepted);
    }
    void hostKeyRule()
    {
        QFETCH(int, knownHosts);
        QFETCH(QString, trusted);
        QFETCH(int, verdict);
        // Must stay the same text as presented in hostKeyRule_data, or the rows that trust the
        // presented key would turn into rows that trust another.
        const QString presented = QStringLiteral("SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s");
        QCOMPARE(int(JudgeHostKey(presented, KnownHostsAnswer(knownHosts), trusted).verdict), verdict);
    }

    void hostKeysAgainstSshd_data()
    {
        QTest::addColumn<QString>("known"); // plain, hashed, other, none
        QTest::addColumn<bool>("trustPresented");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message"); // a part of the refusal
        // The message column is read only for refusals, so accepted rows leave it empty.
        QTest::newRow("in known_hosts") << "plain" << false << true << "";
        QTest::newRow("hashed in known_hosts") << "hashed" << false << true << "";
        QTest::newRow("trusted by the project") << "none" << true << true << "";
        QTest::newRow("unknown") << "none" << false << false << "is not known: ssh-ed25519 key SHA256:";
        QTest::newRow("changed") << "other" << false << false << "has changed";
    }
    void hostKeysAgainstSshd()
    {
        QFETCH(QString, known);
        QFETCH(bool, trustPresented);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        SftpClient client;
        pointAtSshd(client);
        QString otherFingerprint;
        if (known == QLatin1String("hashed")) {
            writeFile(knownHosts(), m_sshd.knownHostsLine(true));
        } else if (known == QLatin1String("none")) {
            // pointAtSshd has just written a matching entry; without removing it, the "none" rows
            // would be accepted through known_hosts.
            QFile::remove(knownHosts());
        } else if (known == QLatin1String("other")) {
            // Another key under the server's name: what a server in the middle would present.
            const QString key = m_sshd.makeHostKey(QStringLiteral("other_key"), &otherFingerprint);
            QVERIFY(!key.isEmpty());
            // A known_hosts line holds host, key type and key, while a .pub file holds key type
            // and key, then a comment. Joining field 0 of the first with fields 0 and 1 of the
            // second gives an entry that is looked up under the server's name but carries the
            // other key.
            const QList<QByteArray> fields = m_sshd.knownHostsLine().trimmed().split(' ');
            QFile pub(key + QStringLiteral(".pub"));
            QVERIFY(pub.open(QIODevice::ReadOnly));
            const QList<QByteArray> otherFields = pub.readAll().trimmed().split(' ');
            writeFile(knownHosts(), fields[0] + ' ' + otherFields[0] + ' ' + otherFields[1] + '\n');
        }
        if (trustPresented) {
            client.settings().trustedHostKey = m_sshd.hostKeyFingerprint();
        }
        QCOMPARE(client.connectAndLogin(), accepted);
        // Checked for refused rows too: the presented key must be known to the caller even when
        // the connection is turned down.
        QCOMPARE(client.hostKey().fingerprint, m_sshd.hostKeyFingerprint());
        if (!accepted) {
            QVERIFY2(client.errorString().contains(message), qPrintable(client.errorString()));
            QVERIFY(client.errorString().contains(m_sshd.hostKeyFingerprint()));
            // Only the "other" row sets otherFingerprint. Its message has to show both keys, the
            // presented one and the one on record.
            if (!otherFingerprint.isEmpty()) {
                QVERIFY2(client.errorString().contains(otherFingerprint), qPrintable(client.errorString()));
            }
            // Trying again would meet the same key, so a refused host key must not count as a
            // passing failure, and no session may be left open.
            QVERIFY(!client.failureMayPass());
            QVERIFY(!client.connected());
        }
        // Tells which source vouched: a key accepted through known_hosts alone must not be
        // reported as trusted by the project.
        QCOMPARE(client.hostKey().trustedByProject, trustPresented);
    }

    void logInsAgainstSshd_data()
    {
        QTest::addColumn<QString>("way"); // key, locked key + stored passphrase, ...
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("message");
        QTest::newRow("key file") << "key" << true << "";
        QTest::newRow("key file with its passphrase") << "locked" << true << "";
        QTest::newRow("passphrase typed at a prompt") << "prompt" << true << "";
        QTest::newRow("passphrase nobody gave") << "locked-without" << false << "PrivateKeyPassphrase";
        QTest::newRow("wrong passphrase") << "locked-wrong" << false << "with the passphrase given";
        QTest::newRow("missing key file") << "missing" << false << "does not exist";
        QTest::newRow("agent") << "agent" << true << "";
        QTest::newRow("nothing to log in with") << "nothing" << false << "nothing to log in with";
    }
    void logInsAgainstSshd()
    {
        QFETCH(QString, way);
        QFETCH(bool, loggedIn);
        QFETCH(QString, message);
        SftpClient client;
        pointAtSshd(client);
        SftpClientSettings& s = client.settings();
        // Declared outside the branches so that it is still alive at connectAndLogin(); only the
        // "agent" row starts it.
        TestSshAgent agent;
        QStringList asked;
        // The prefix covers "locked", "locked-wrong" and "locked-without". The last has no branch
        // below, so the client gets a locked key with neither a passphrase nor a way to ask for
        // one.
        if (way.startsWith(QLatin1String("locked")) || way == QLatin1String("prompt")) {
            s.privateKeyFile = m_sshd.userKeyWithPassphrase();
        }
        if (way == QLatin1String("locked")) {
            s.passphrase = SshTestServer::passphrase();
        } else if (way == QLatin1String("locked-wrong")) {
            s.passphrase = QStringLiteral("wrong");
        } else if (way == QLatin1String("prompt")) {
            s.askPassphrase = [&asked](const QString& file) {
                asked.append(file);
                return std::optional<QString>(SshTestServer::passphrase());
            };
        } else if (way == QLatin1String("missing")) {
            s.privateKeyFile = m_folder.filePath(QStringLiteral("no-such-key"));
        } else if (way == QLatin1String("agent")) {
            // With the key file cleared, the agent is the only way left to log in, so success
            // shows that the agent was used.
            s.privateKeyFile.clear();
            QVERIFY2(agent.start(m_sshd.userKey()), qPrintable(agent.errorString()));
        } else if (way == QLatin1String("nothing")) {
            s.privateKeyFile.clear();
        }
        QString conversation;
        s.conversationLog = [&conversation](const QString& line) { conversation += line + u'\n'; };
        // QVERIFY2 instead of QCOMPARE, so that an unexpected result prints the client's own error
        // text.
        QVERIFY2(client.connectAndLogin() == loggedIn, qPrintable(client.errorString()));
        if (!loggedIn) {
            QVERIFY2(client.errorString().contains(message), qPrintable(client.errorString()));
            QVERIFY(!client.failureMayPass());
        }
        // One prompt must do: the typed passphrase is asked for a single time per log-in.
        QCOMPARE(asked.size(), way == QLatin1String("prompt") ? 1 : 0);
        // The log names each way tried, never a secret.
        QVERIFY(!conversation.contains(SshTestServer::passphrase()));
        // Checked in every row, not just "locked-wrong", so the word "wrong" must not appear in
        // the client's own log wording either.
        QVERIFY(!conversation.contains(QStringLiteral("wrong")));
    }

    // The folder's files by stat, one listing, an atomic rename onto an existing page, UTF-8 names; a
    // folder that does not exist is reported and not made.
    void filesOfTheFolder()
    {
        SftpClient client;
        pointAtSshd(client);
        QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
        // Asked once the session is up. The rename onto an existing page further down depends on
        // it.
        QVERIFY(client.renameReplaces());
        QVERIFY(!client.changeDirectory(m_folder.filePath(QStringLiteral("missing"))));
        QVERIFY2(client.errorString().contains(QStringLiteral("does not exist")), qPrintable(client.errorString()));
        QVERIFY(!client.failureMayPass());
        QVERIFY(!QFileInfo::exists(m_folder.filePath(QStringLiteral("missing"))));
        // A folder that is not there fails the call but keeps the session, so the same client can
        // go on to the right folder.
        QVERIFY(client.connected());
        QVERIFY(client.changeDirectory(m_folder.path()));

        const QString name = QStringLiteral("Grüße-ü.html");
        // The upload goes to a side name first, and the old page is put in place directly on disk,
        // so the rename below has something to replace.
        QVERIFY2(client.putBytes("new page", name + QStringLiteral(".part")), qPrintable(client.errorString()));
        writeFile(m_folder.filePath(name), "old");
        // "new page" is 8 bytes and "old" is 3, so the size of 8 in the listing further down also
        // shows that the new content won.
        QCOMPARE(client.size(name + QStringLiteral(".part")), 8);
        // An absent file gives -1, distinct from the 0 of an empty one, and leaves the session
        // open.
        QCOMPARE(client.size(QStringLiteral("absent.html")), -1);
        QVERIFY(client.connected());
        QCOMPARE(int(client.rename(name + QStringLiteral(".part"), name)), int(SftpRenameOutcome::Renamed));
        QCOMPARE(readFile(m_folder.filePath(name)), QByteArray("new page"));
        QDir(m_folder.path()).mkdir(QStringLiteral("sub"));
        const std::optional<QHash<QString, qint64>> files = client.listFiles();
        // An empty optional would mean that the listing itself failed, as opposed to a folder
        // without files.
        QVERIFY(files);
        QCOMPARE(files->value(name), 8);
        QVERIFY(!files->contains(QStringLiteral("sub"))); // plain files only
        QVERIFY(client.remove(name));
        QVERIFY(!QFileInfo::exists(m_folder.filePath(name)));
        // The file is already gone, so the second removal fails for good; neither that nor the
        // failure itself ends the session.
        QVERIFY(!client.remove(name));
        QVERIFY(!client.failureMayPass());
        QVERIFY(client.connected());
    }

    void passwordsAgainstAsyncssh_data()
    {
        QTest::addColumn<bool>("right");
        QTest::newRow("right password") << true;
        QTest::newRow("wrong password") << false;
    }
    void passwordsAgainstAsyncssh()
    {
        QFETCH(bool, right);
        QTemporaryDir root;
        SshTestServer server;
        QVERIFY2(server.startAsyncssh(root.path()), qPrintable(server.errorString()));
        SftpClient client;
        SftpClientSettings& s = client.settings();
        s.host = QStringLiteral("127.0.0.1");
        s.port = server.port();
        s.username = server.user();
        s.password = right ? server.password() : QStringLiteral("not-it");
        // No known_hosts file is set for this client; the project's fingerprint alone vouches for
        // the server.
        s.trustedHostKey = server.hostKeyFingerprint();
        QString conversation;
        s.conversationLog = [&conversation](const QString& line) { conversation += line + u'\n'; };
        QCOMPARE(client.connectAndLogin(), right);
        if (right) {
            QVERIFY(client.putBytes("x", QStringLiteral("a.html")));
            // No changeDirectory() came before, so the relative name lands in the folder the
            // server was started with.
            QCOMPARE(readFile(root.filePath(QStringLiteral("a.html"))), QByteArray("x"));
        } else {
            QVERIFY2(client.errorString().contains(QStringLiteral("refused the log-in")),
                     qPrintable(client.errorString()));
        }
        // s.password is the one actually sent, so the right and the wrong password are both kept
        // out of the log.
        QVERIFY(!conversation.contains(s.password));
    }

    // A server that stops answering ends the call after the read time-out, as a failure that may pass.
    void stalledWriteTimesOut()
    {
        QTemporaryDir root;
        SshTestServer server;
        QVERIFY2(server.startAsyncssh(root.path(), {QStringLiteral("--stall-at-write"), QStringLiteral("1")}),
                 qPrintable(server.errorString()));
        SftpClient client;
        SftpClientSettings& s = client.settings();
        s.host = QStringLiteral("127.0.0.1");
        s.port = server.port();
        s.username = server.user();
        s.password = server.password();
        s.trustedHostKey = server.hostKeyFingerprint();
        // The log-in's long limit comes first: a watchdog still sleeping for it would hold the stalled
        // write until the test's own time-out.
        s.connectTimeoutMs = 3600 * 1000;
        // Much shorter than the connect limit of 3,600,000 ms, so an end to the write after about
        // half a second can only come from this limit.
        s.readTimeoutMs = 500;
        QVERIFY(client.connectAndLogin());
        QVERIFY(!client.putBytes("stalls", QStringLiteral("a.html")));
        QVERIFY2(client.errorString().contains(QStringLiteral("no answer within")), qPrintable(client.errorString()));
        // Unlike a refused key or log-in, a time-out is worth another try, and the session that
        // stalled is closed.
        QVERIFY(client.failureMayPass());
        QVERIFY(!client.connected());
        // The same client and settings are used again, which shows that the time-out leaves
        // nothing behind that would hinder a new session.
        QVERIFY(client.connectAndLogin()); // the next session works
        QVERIFY(client.putBytes("goes", QStringLiteral("a.html")));
    }

    // What a server says reaches messages and the log with its control characters escaped.
    void serverTextsAreEscaped()
    {
        QTemporaryDir root;
        SshTestServer server;
        // The doubled backslashes put the visible characters \x1b and \x07 into the argument, not
        // the control bytes. The check on the log below looks for that same visible form.
        QVERIFY2(server.startAsyncssh(root.path(),
                                      {QStringLiteral("--refuse-write"), QStringLiteral("bad*"),
                                       QStringLiteral("--auth-banner"), QStringLiteral("Hi\\x1b]0;pwned\\x07")}),
                 qPrintable(server.errorString()));
        SftpClient client;
        SftpClientSettings& s = client.settings();
        s.host = QStringLiteral("127.0.0.1");
        s.port = server.port();
        s.username = server.user();
        s.password = server.password();
        s.trustedHostKey = server.hostKeyFingerprint();
        QString conversation;
        s.conversationLog = [&conversation](const QString& line) { conversation += line + u'\n'; };
        QVERIFY(client.connectAndLogin());
        // The name matches the pattern bad* given to the server, so this write is the one refused.
        QVERIFY(!client.putBytes("x", QStringLiteral("bad.html")));
        QVERIFY(!client.failureMayPass());
        const QString all = client.errorString() + conversation;
        // Escapes are a backslash, x and two lower-case hex digits. Carriage return and line feed
        // become \x0d\x0a, so the server's text cannot begin a line of its own in the message.
        QVERIFY2(client.errorString().contains(QStringLiteral("quota exceeded\\x1b[2J\\x0d\\x0aFAKE LINE")),
                 qPrintable(client.errorString()));
        QVERIFY2(conversation.contains(QStringLiteral("Hi\\x1b]0;pwned\\x07")), qPrintable(conversation));
        // Line feeds are let through because the log callback above adds one after each line. Any
        // other character below 0x20, such as ESC at 0x1b, fails the test.
        for (const QChar c : all) {
            QVERIFY(c == u'\n' || c.unicode() >= 0x20);
        }
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(SftpClientTest)
#include "SftpClientTest.moc"
