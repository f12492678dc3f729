#include "TextFile.h"
#include "WordConverter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

// LibreOffice converts the document without a window:
//   soffice -env:UserInstallation=<private profile> --headless --convert-to "txt:Text (encoded):Unicode"
//           --outdir <folder> <document>
// Each conversion gets its own profile, HOME and temporary folder in a scratch folder: two conversions sharing a
// profile make one of them fail silently, and the user's own profile and running instance stay untouched. The text
// comes back as UTF-16 with a byte-order mark, whatever the locale, and is turned into the code page here, so callers
// get what Word's plain-text format gives on Windows.

namespace {

constexpr int kDefaultTimeoutMs = 60'000;

QString sofficeProgram()
{
    const QString configured = qEnvironmentVariable("QUORVEL_SOFFICE");
    return configured.isEmpty() ? QStringLiteral("soffice") : configured;
}

int timeoutMs()
{
    bool ok = false;
    const int configured = qEnvironmentVariableIntValue("QUORVEL_SOFFICE_TIMEOUT_MS", &ok);
    return ok && configured > 0 ? configured : kDefaultTimeoutMs;
}

QString conversionFailure(const QString& documentPath, const QString& cause)
{
    return QStringLiteral("Cannot convert \"%1\" to text: %2").arg(QDir::toNativeSeparators(documentPath), cause);
}

// What soffice said on standard error, for the message.
QString diagnostics(QProcess& process)
{
    const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return said.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(said);
}

// soffice is a script that starts further processes; the child runs in a session of its own so that
// all of them can be ended together.
void killProcessGroup(QProcess& process)
{
    const qint64 pid = process.processId();
    if (pid > 0) {
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
    }
    process.waitForFinished(5'000);
}

} // namespace

namespace WordConverter {

bool convertToText(const QString& documentPath, const QString& textPath, QString* error)
{
    auto fail = [&](const QString& cause) {
        if (error) {
            *error = conversionFailure(documentPath, cause);
        }
        return false;
    };

    const QFileInfo document(documentPath);
    if (!document.isFile()) {
        return fail(QStringLiteral("the file does not exist"));
    }

    QTemporaryDir scratch(QFileInfo(textPath).absolutePath() + QStringLiteral("/soffice-XXXXXX"));
    if (!scratch.isValid()) {
        return fail(QStringLiteral("cannot make a scratch folder: %1").arg(scratch.errorString()));
    }
    const QString home = scratch.filePath(QStringLiteral("home"));
    const QString outDir = scratch.filePath(QStringLiteral("out"));
    const QString tempDir = scratch.filePath(QStringLiteral("tmp"));
    if (!QDir().mkpath(home) || !QDir().mkpath(outDir) || !QDir().mkpath(tempDir)) {
        return fail(QStringLiteral("cannot make folders in %1").arg(QDir::toNativeSeparators(scratch.path())));
    }
    const QString profileUrl =
        QUrl::fromLocalFile(scratch.filePath(QStringLiteral("profile"))).toString(QUrl::FullyEncoded);

    QProcess process;
    process.setProgram(sofficeProgram());
    process.setArguments({QStringLiteral("-env:UserInstallation=") + profileUrl, QStringLiteral("--headless"),
                          QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                          QStringLiteral("txt:Text (encoded):Unicode"), QStringLiteral("--outdir"), outDir,
                          document.absoluteFilePath()});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    // soffice leaves files in the temporary folder when it fails to load a document.
    for (const QString& variable : {QStringLiteral("TMPDIR"), QStringLiteral("TMP"), QStringLiteral("TEMP")}) {
        environment.insert(variable, tempDir);
    }
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::setsid(); });

    process.start();
    if (!process.waitForStarted()) {
        return fail(QStringLiteral("cannot start %1: %2").arg(process.program(), process.errorString()));
    }
    const int limit = timeoutMs();
    if (!process.waitForFinished(limit)) {
        killProcessGroup(process);
        return fail(QStringLiteral("%1 did not finish within %2 s").arg(process.program()).arg(limit / 1000.0));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return fail(QStringLiteral("%1 failed with exit code %2%3")
                        .arg(process.program())
                        .arg(process.exitCode())
                        .arg(diagnostics(process)));
    }

    // soffice reports success even when it could not load the document; then it writes nothing.
    const QFileInfoList written = QDir(outDir).entryInfoList(QDir::Files);
    if (written.size() != 1) {
        return fail(QStringLiteral("%1 wrote no text%2").arg(process.program(), diagnostics(process)));
    }
    QByteArray bytes;
    if (!TextFile::readBytes(written.first().absoluteFilePath(), &bytes, error)) {
        return false;
    }
    return TextFile::writeBytes(textPath, TextFile::decode(bytes).text, error);
}

} // namespace WordConverter
