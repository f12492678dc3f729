/*
 * Tries the connection a project file describes and, with --trust, stores the given fingerprint in
 * the project once the server has presented it. runTestConnectionCommand parses --trust, loads the
 * project, and picks SFTP or FTP from its settings. Without --trust it runs the test and saves
 * nothing; with it, testAndTrustHostKey or testAndTrust sets the fingerprint in memory, connects,
 * compares, and only then calls SaveProject. Exit code 2 stands for wrong usage, including a
 * fingerprint of the wrong kind, and 1 for a failed load, test, comparison or save.
 */
#include "CommandHelp.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "ConsoleMessageHost.h"
#include "FtpSettings.h"
#include "FtpTls.h"
#include "PasswordPrompt.h"
#include "ProjectFile.h"
#include "SftpSettings.h"
#include "Terminal.h"

#include <QFileInfo>

#include <cstdio>

namespace {

// --verbose: the FTP conversation on standard error, the password masked.
void logConversationWhen(bool verbose, FtpClient& client)
{
    if (verbose) {
        client.settings().conversationLog = [](const QString& line) { Terminal::print(stderr, line + u'\n'); };
    }
}

// --trust's value: a certificate's fingerprint, or (SHA256:...) a host key's; empty when it is neither.
QString parsedTrust(const QString& value)
{
    // The prefix is accepted in either case here, but the command later looks for "SHA256:"
    // case-sensitively in the parsed result, so that result must carry the prefix in capitals.
    if (value.startsWith(QLatin1String("SHA256:"), Qt::CaseInsensitive)) {
        return ParseHostKeyFingerprint(value).value_or(QString());
    }
    return ParseFingerprint(value).value_or(QString());
}

// The SFTP form of testAndTrust: the host key presented must be exactly the one given.
int testAndTrustHostKey(Project& project, const QString& path, const QString& fingerprint, bool verbose)
{
    // Set before connecting, so that the test runs with this key as the project's trusted one. The
    // change stays in memory until SaveProject below.
    project.settings.TrustedHostKey = fingerprint;
    SftpClient client;
    if (verbose) {
        client.settings().conversationLog = [](const QString& line) { Terminal::print(stderr, line + u'\n'); };
    }
    client.settings().askPassphrase = askPassphraseAtTerminal;
    ConsoleMessageHost host;
    if (!testSftpConnection(project, client, host)) {
        Terminal::print(stderr, QStringLiteral("quorvel test-connection: nothing was saved.\n"));
        return 1;
    }
    // A working connection is not enough: the key may have been accepted on other grounds than the
    // project's own setting.
    if (!client.hostKey().trustedByProject) {
        // Accepted through known_hosts while the project trusts no other key: nothing to store.
        Terminal::print(stderr, QStringLiteral("quorvel test-connection: the server's host key is %1, not %2; "
                                               "nothing was saved.\n")
                                    .arg(client.hostKey().fingerprint, fingerprint));
        return 1;
    }
    WarningsOnlyHost saveHost;
    if (!SaveProject(project, path, saveHost)) {
        return 1;
    }
    Terminal::print(stdout, QStringLiteral("The host key is now trusted for %1.\n").arg(path));
    return 0;
}

// Connects trusting exactly this certificate; only when the connection worked with a certificate
// of that fingerprint is the fingerprint stored in the project and the project saved.
int testAndTrust(Project& project, const QString& path, const QString& fingerprint, bool verbose)
{
    // The test must see the new fingerprint, so it goes into the project first; each early return
    // below comes before SaveProject and leaves the file unchanged.
    project.settings.FTPTrustedCertificate = fingerprint;
    FtpClient client;
    client.settings().trustedCertificateJustGiven = true;
    logConversationWhen(verbose, client);
    ConsoleMessageHost host;
    if (!testConnection(project, client, host)) {
        Terminal::print(stderr, QStringLiteral("quorvel test-connection: nothing was saved.\n"));
        return 1;
    }
    const QString presented = client.security().fingerprint;
    // The connection can also succeed unencrypted, which leaves presented empty, or with a
    // certificate other than the one given. The comparison is of plain strings, so
    // ParseFingerprint and the client must write a fingerprint in the same form.
    if (presented != fingerprint) {
        Terminal::print(stderr,
                        presented.isEmpty()
                            ? QStringLiteral("quorvel test-connection: the connection is not encrypted, so there "
                                             "is no certificate to trust; nothing was saved.\n")
                            : QStringLiteral("quorvel test-connection: the server's certificate has the SHA-256 "
                                             "fingerprint %1, not %2; nothing was saved.\n")
                                  .arg(FingerprintForPeople(presented), FingerprintForPeople(fingerprint)));
        return 1;
    }
    WarningsOnlyHost saveHost;
    if (!SaveProject(project, path, saveHost)) {
        return 1;
    }
    Terminal::print(stdout, QStringLiteral("The certificate is now trusted for %1.\n").arg(path));
    return 0;
}

} // namespace

// "Test This Connection" for a project file: 0 when the connection worked, 1 when it did not.
int runTestConnectionCommand(const CommandArguments& arguments)
{
    const char* const name = "test-connection";
    const std::optional<QString> trustGiven = arguments.value("--trust");
    // Keeps two cases apart: no value means --trust was not given, an empty string means it was
    // given but could not be parsed. Only the second is refused below.
    const std::optional<QString> trust = trustGiven ? std::optional<QString>(parsedTrust(*trustGiven)) : std::nullopt;
    const bool verbose = arguments.has("--verbose");
    if (trust && trust->isEmpty()) {
        return CommandSupport::fail(name,
                                    QStringLiteral("--trust needs the certificate's SHA-256 fingerprint (64 "
                                                   "hexadecimal digits, colons allowed) or, by SFTP, the host key's "
                                                   "(SHA256: and 43 base64 characters)"),
                                    2);
    }
    if (arguments.operands.size() != 1) {
        return CommandSupport::fail(name, QStringLiteral("name one project file"), 2,
                                    commandUsage(*findNamedCommand(QLatin1String(name))));
    }
    Project project;
    QString path;
    // Write access is asked for only with --trust, the one case in which the project is saved.
    if (!CommandSupport::loadExistingProject(name, arguments.operands.first(), &project, &path,
                                             trust ? CommandSupport::Access::Write : CommandSupport::Access::Read)) {
        return 1;
    }
    if (UsesSftp(project.settings)) {
        // Can be checked only after loading, since the project decides the protocol. A parsed
        // value without the prefix is a certificate's fingerprint, which an SFTP server has no use
        // for.
        if (trust && !trust->startsWith(QLatin1String("SHA256:"))) {
            Terminal::print(stderr, QStringLiteral("quorvel test-connection: the project publishes by SFTP: --trust "
                                                   "needs the host key's fingerprint, SHA256:...\n"));
            return 2;
        }
        if (trust) {
            return testAndTrustHostKey(project, path, *trust, verbose);
        }
        SftpClient client;
        if (verbose) {
            client.settings().conversationLog = [](const QString& line) { Terminal::print(stderr, line + u'\n'); };
        }
        // Set whether or not --verbose is given, because a key's passphrase may be needed in
        // either case.
        client.settings().askPassphrase = askPassphraseAtTerminal;
        ConsoleMessageHost host;
        return testSftpConnection(project, client, host) ? 0 : 1;
    }
    // The reverse of the SFTP check: a host key's fingerprint cannot match a certificate.
    if (trust && trust->startsWith(QLatin1String("SHA256:"))) {
        Terminal::print(stderr, QStringLiteral("quorvel test-connection: the project publishes by FTP: --trust needs "
                                               "the certificate's SHA-256 fingerprint.\n"));
        return 2;
    }
    if (trust) {
        return testAndTrust(project, path, *trust, verbose);
    }
    FtpClient client;
    logConversationWhen(verbose, client);
    ConsoleMessageHost host;
    return testConnection(project, client, host) ? 0 : 1;
}
