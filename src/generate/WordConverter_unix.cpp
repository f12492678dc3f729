#include "Disk.h"
#include "TextFile.h"
#include "WordConverter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <climits>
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

// One start of soffice that converts the documents into folder/out; each document's text is
// out/<name less its extension>.txt. The scratch folder holds the private profile, HOME and the
// temporary folder. False with the cause when soffice could not run or did not end well.
bool runSoffice(const QStringList& documents, const QTemporaryDir& scratch, QString* outDir, QString* cause,
                const WordConverter::BatchProgress& progress = {})
{
    const QString home = scratch.filePath(QStringLiteral("home"));
    *outDir = scratch.filePath(QStringLiteral("out"));
    const QString tempDir = scratch.filePath(QStringLiteral("tmp"));
    if (!QDir().mkpath(home) || !QDir().mkpath(*outDir) || !QDir().mkpath(tempDir)) {
        *cause = QStringLiteral("cannot make folders in %1").arg(QDir::toNativeSeparators(scratch.path()));
        return false;
    }
    const QString profileUrl =
        QUrl::fromLocalFile(scratch.filePath(QStringLiteral("profile"))).toString(QUrl::FullyEncoded);

    QProcess process;
    process.setProgram(sofficeProgram());
    process.setArguments(QStringList{QStringLiteral("-env:UserInstallation=") + profileUrl,
                                     QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                     QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):Unicode"),
                                     QStringLiteral("--outdir"), *outDir} +
                         documents);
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
        *cause = QStringLiteral("cannot start %1: %2").arg(process.program(), process.errorString());
        return false;
    }
    // The limit is per document. soffice writes each text as it converts its document: the texts in
    // the folder tell the progress, looked at a few times a second, when a stop is looked for too.
    const qint64 limit = qint64(timeoutMs()) * qMax<qsizetype>(1, documents.size());
    QElapsedTimer clock;
    clock.start();
    qsizetype converted = 0;
    while (!process.waitForFinished(int(qBound<qint64>(1, limit - clock.elapsed(), qint64(200))))) {
        if (process.state() == QProcess::NotRunning) {
            break;
        }
        if (progress.stopRequested && progress.stopRequested()) {
            killProcessGroup(process);
            *cause = QStringLiteral("%1 was stopped").arg(process.program());
            return false;
        }
        if (clock.elapsed() >= limit) {
            killProcessGroup(process);
            *cause = QStringLiteral("%1 did not finish within %2 s").arg(process.program()).arg(double(limit) / 1000.0);
            return false;
        }
        const qsizetype now = QDir(*outDir).entryList(QDir::Files).size();
        if (progress.converted && now != converted) {
            converted = now;
            progress.converted(converted, documents.size());
        }
    }
    if (progress.converted) {
        progress.converted(documents.size(), documents.size());
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *cause = QStringLiteral("%1 failed with exit code %2%3")
                     .arg(process.program())
                     .arg(process.exitCode())
                     .arg(diagnostics(process));
        return false;
    }
    // soffice reports success even when it could not load a document; then it writes nothing for it.
    if (QDir(*outDir).isEmpty(QDir::Files)) {
        *cause = QStringLiteral("%1 wrote no text%2").arg(process.program(), diagnostics(process));
        return false;
    }
    return true;
}

// The UTF-16 text soffice wrote, saved at textPath in the code page. Both lie in temporary folders
// of the real disk, whatever disk the articles are on.
bool saveInCodePage(const QString& convertedPath, const QString& textPath, QString* error)
{
    QByteArray bytes;
    QString cause;
    const bool read = Disk::real().read(convertedPath, &bytes, &cause);
    if (read && Disk::real().write(textPath, TextFile::decode(bytes).text, Disk::Write::New, &cause)) {
        return true;
    }
    if (error) {
        *error = QDir::toNativeSeparators(read ? textPath : convertedPath) + QStringLiteral(": ") + cause;
    }
    return false;
}

QString convertedName(const QString& documentPath)
{
    return QFileInfo(documentPath).completeBaseName() + QStringLiteral(".txt");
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
    QString outDir;
    QString cause;
    if (!runSoffice({document.absoluteFilePath()}, scratch, &outDir, &cause)) {
        return fail(cause);
    }
    const QFileInfoList written = QDir(outDir).entryInfoList(QDir::Files);
    if (written.size() != 1) {
        return fail(QStringLiteral("%1 wrote no text").arg(sofficeProgram()));
    }
    return saveInCodePage(written.first().absoluteFilePath(), textPath, error);
}

QStringList convertAllToText(const QStringList& documentPaths, const QString& folder, const BatchProgress& progress)
{
    QStringList textPaths(documentPaths.size());
    // soffice names each text after its document: documents of the same name (from different
    // folders) would overwrite each other, so only the first of each name goes into this batch.
    QStringList batch;
    QList<qsizetype> positions;
    QSet<QString> names;
    for (qsizetype i = 0; i < documentPaths.size(); ++i) {
        const QFileInfo document(documentPaths[i]);
        if (document.isFile() && !names.contains(convertedName(documentPaths[i]))) {
            names.insert(convertedName(documentPaths[i]));
            batch.append(document.absoluteFilePath());
            positions.append(i);
        }
    }
    QTemporaryDir scratch(folder + QStringLiteral("/soffice-XXXXXX"));
    QString outDir;
    QString cause;
    if (batch.isEmpty() || !scratch.isValid() || !runSoffice(batch, scratch, &outDir, &cause, progress)) {
        return textPaths;
    }
    for (qsizetype j = 0; j < batch.size(); ++j) {
        const QString converted = outDir + u'/' + convertedName(batch[j]);
        const QString textPath =
            folder + QStringLiteral("/converted-") + QString::number(positions[j]) + QStringLiteral(".txt");
        QString ignored;
        if (QFileInfo::exists(converted) && saveInCodePage(converted, textPath, &ignored)) {
            textPaths[positions[j]] = textPath;
        }
    }
    return textPaths;
}

} // namespace WordConverter
