#include "CommandHelp.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "ConsoleMessageHost.h"
#include "FtpSettings.h"
#include "FtpTls.h"
#include "ProjectFile.h"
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

// Connects trusting exactly this certificate; only when the connection worked with a certificate
// of that fingerprint is the fingerprint stored in the project and the project saved.
int testAndTrust(Project& project, const QString& path, const QString& fingerprint, bool verbose)
{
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
    const std::optional<QString> trust =
        trustGiven ? std::optional<QString>(ParseFingerprint(*trustGiven).value_or(QString())) : std::nullopt;
    const bool verbose = arguments.has("--verbose");
    if (trust && trust->isEmpty()) {
        return CommandSupport::fail(name,
                                    QStringLiteral("--trust needs the certificate's SHA-256 fingerprint: 64 "
                                                   "hexadecimal digits, colons allowed"),
                                    2);
    }
    if (arguments.operands.size() != 1) {
        return CommandSupport::fail(name, QStringLiteral("name one project file"), 2,
                                    commandUsage(*findNamedCommand(QLatin1String(name))));
    }
    Project project;
    QString path;
    if (!CommandSupport::loadExistingProject(name, arguments.operands.first(), &project, &path,
                                             trust ? CommandSupport::Access::Write : CommandSupport::Access::Read)) {
        return 1;
    }
    if (trust) {
        return testAndTrust(project, path, *trust, verbose);
    }
    FtpClient client;
    logConversationWhen(verbose, client);
    ConsoleMessageHost host;
    return testConnection(project, client, host) ? 0 : 1;
}
