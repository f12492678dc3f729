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

// --trust=FINGERPRINT: the certificate the person has compared and wants this project to trust. Null
// when the option is absent; an empty string when it is present but holds no fingerprint.
std::optional<QString> takeTrustOption(QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1String("--trust="))) {
            const QString value = arguments.takeAt(i).mid(8);
            return ParseFingerprint(value).value_or(QString());
        }
    }
    return std::nullopt;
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
int runTestConnectionCommand(const QStringList& commandArguments)
{
    QStringList arguments = commandArguments;
    const std::optional<QString> trust = takeTrustOption(arguments);
    const bool verbose = arguments.removeAll(QStringLiteral("--verbose")) > 0;
    if (trust && trust->isEmpty()) {
        Terminal::print(stderr, QStringLiteral("quorvel test-connection: --trust needs the certificate's SHA-256 "
                                               "fingerprint: 64 hexadecimal digits, colons allowed.\n"));
        return 2;
    }
    if (arguments.size() != 1) {
        Terminal::print(
            stderr, QStringLiteral("Usage: quorvel test-connection PROJECT.prj [--trust=FINGERPRINT] [--verbose]\n"));
        return 2;
    }
    const QString path = QFileInfo(arguments.first()).absoluteFilePath();
    if (!QFileInfo::exists(path)) {
        Terminal::print(stderr, QStringLiteral("quorvel test-connection: %1: no such file\n").arg(arguments.first()));
        return 1;
    }
    Project project;
    WarningsOnlyHost loadHost;
    if (!LoadProject(project, path, loadHost)) {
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
