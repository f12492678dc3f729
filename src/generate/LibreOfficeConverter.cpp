#include "LibreOfficeConverter.h"

#include "Disk.h"
#include "LibreOfficeProcess.h"
#include "TextFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

// LibreOffice converts the documents without a window:
//   soffice -env:UserInstallation=<private profile> --headless --convert-to "txt:Text (encoded):Unicode"
//           --outdir <folder> <document>...
// Each start gets its own profile, HOME and temporary folder in a scratch folder: two conversions sharing a
// profile make one of them fail silently, and the user's own profile and running instance stay untouched. The text
// comes back as UTF-16 with a byte-order mark, whatever the locale, and is turned into the code page here, so callers
// get what Word's plain-text format gives on Windows.
//
// soffice converts its documents in the order given and writes each one's text before it loads the next. So the
// time-out is per document: it starts again whenever a further text appears, and when it runs out, the document
// after the last text written is the one that hung.

namespace {

constexpr int kDefaultTimeoutMs = 60'000;
constexpr int kPollMs = 100;

QString sofficeProgram()
{
    const QString configured = qEnvironmentVariable("QUORVEL_SOFFICE");
    if (!configured.isEmpty()) {
        return configured;
    }
    const QString found = LibreOfficeProcess::defaultProgram();
    return found.isEmpty() ? QStringLiteral("soffice") : found;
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

QString convertedName(const QString& documentPath)
{
    return QFileInfo(documentPath).completeBaseName() + QStringLiteral(".txt");
}

struct SofficeRun
{
    QString outDir;       // where the texts are: out/<name less its extension>.txt
    QString cause;        // why the run failed, when it did
    bool ended = false;   // soffice ended well (some documents may still have failed to load)
    bool hung = false;    // a document took longer than the time-out and soffice was ended
    bool stopped = false; // the caller asked to stop and soffice was ended
};

// What the batch tells its caller while soffice works: texts written in earlier starts, the whole
// batch's size, and the caller's progress and stop.
struct BatchWatch
{
    const WordConverter::BatchProgress* progress = nullptr;
    qsizetype convertedBefore = 0;
    qsizetype total = 0;
};

enum class Waited
{
    Ended,
    Hung,
    Stopped
};

// Waits for soffice to end, giving each document the time-out: it starts again whenever a further text
// appears in the output folder. The texts also tell the caller's progress, and a stop is looked for as
// often.
Waited waitDocumentByDocument(QProcess& process, const QString& outDir, const BatchWatch& watch)
{
    const WordConverter::BatchProgress* progress = watch.progress;
    qsizetype texts = 0;
    QDeadlineTimer deadline(timeoutMs());
    while (!process.waitForFinished(kPollMs)) {
        if (process.state() == QProcess::NotRunning) {
            return Waited::Ended;
        }
        if (progress && progress->stopRequested && progress->stopRequested()) {
            return Waited::Stopped;
        }
        const qsizetype now = QDir(outDir).entryList(QDir::Files).size();
        if (now > texts) {
            texts = now;
            deadline.setRemainingTime(timeoutMs());
            if (progress && progress->converted) {
                progress->converted(watch.convertedBefore + texts, watch.total);
            }
        } else if (deadline.hasExpired()) {
            return Waited::Hung;
        }
    }
    return Waited::Ended;
}

// One start of soffice that converts the documents into scratch/out. The scratch folder holds the private
// profile, HOME and the temporary folder.
SofficeRun runSoffice(const QStringList& documents, const QTemporaryDir& scratch, const BatchWatch& watch = {})
{
    SofficeRun run;
    const QString home = scratch.filePath(QStringLiteral("home"));
    run.outDir = scratch.filePath(QStringLiteral("out"));
    const QString tempDir = scratch.filePath(QStringLiteral("tmp"));
    if (!QDir().mkpath(home) || !QDir().mkpath(run.outDir) || !QDir().mkpath(tempDir)) {
        run.cause = QStringLiteral("cannot make folders in %1").arg(QDir::toNativeSeparators(scratch.path()));
        return run;
    }
    const QString profileUrl =
        QUrl::fromLocalFile(scratch.filePath(QStringLiteral("profile"))).toString(QUrl::FullyEncoded);

    QProcess process;
    process.setProgram(sofficeProgram());
    process.setArguments(QStringList{QStringLiteral("-env:UserInstallation=") + profileUrl,
                                     QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                     QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):Unicode"),
                                     QStringLiteral("--outdir"), QDir::toNativeSeparators(run.outDir)} +
                         documents);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    // soffice leaves files in the temporary folder when it fails to load a document.
    for (const QString& variable : {QStringLiteral("TMPDIR"), QStringLiteral("TMP"), QStringLiteral("TEMP")}) {
        environment.insert(variable, QDir::toNativeSeparators(tempDir));
    }
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    LibreOfficeProcess::startInOwnGroup(process);

    process.start();
    if (!process.waitForStarted()) {
        run.cause = QStringLiteral("cannot start %1: %2").arg(process.program(), process.errorString());
        return run;
    }
    const Waited waited = waitDocumentByDocument(process, run.outDir, watch);
    if (waited == Waited::Stopped) {
        LibreOfficeProcess::endWithChildren(process);
        run.stopped = true;
        run.cause = QStringLiteral("%1 was stopped").arg(process.program());
        return run;
    }
    if (waited == Waited::Hung) {
        LibreOfficeProcess::endWithChildren(process);
        run.hung = true;
        run.cause =
            QStringLiteral("%1 did not finish within %2 s").arg(process.program()).arg(double(timeoutMs()) / 1000.0);
        return run;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        run.cause = QStringLiteral("%1 failed with exit code %2%3")
                        .arg(process.program())
                        .arg(process.exitCode())
                        .arg(diagnostics(process));
        return run;
    }
    // soffice reports success even when it could not load a document; then it writes nothing for it.
    if (QDir(run.outDir).isEmpty(QDir::Files)) {
        run.cause = QStringLiteral("%1 wrote no text%2").arg(process.program(), diagnostics(process));
        return run;
    }
    run.ended = true;
    return run;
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

} // namespace

namespace LibreOfficeConverter {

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
    const SofficeRun run = runSoffice({QDir::toNativeSeparators(document.absoluteFilePath())}, scratch);
    if (!run.ended) {
        return fail(run.cause);
    }
    const QFileInfoList written = QDir(run.outDir).entryInfoList(QDir::Files);
    if (written.size() != 1) {
        return fail(QStringLiteral("%1 wrote no text").arg(sofficeProgram()));
    }
    return saveInCodePage(written.first().absoluteFilePath(), textPath, error);
}

QList<WordConverter::BatchText> convertAllToText(const QStringList& documentPaths, const QString& folder,
                                                 const WordConverter::BatchProgress& progress)
{
    QList<WordConverter::BatchText> results(documentPaths.size());
    // soffice names each text after its document: documents of the same name (from different
    // folders) would overwrite each other, so only the first of each name goes into the batch.
    QList<qsizetype> waiting; // positions in documentPaths, in the order soffice gets them
    QSet<QString> names;
    for (qsizetype i = 0; i < documentPaths.size(); ++i) {
        const QFileInfo document(documentPaths[i]);
        if (document.isFile() && !names.contains(convertedName(documentPaths[i]))) {
            names.insert(convertedName(documentPaths[i]));
            waiting.append(i);
        }
    }
    const qsizetype total = waiting.size();
    qsizetype converted = 0;
    while (!waiting.isEmpty()) {
        QTemporaryDir scratch(folder + QStringLiteral("/soffice-XXXXXX"));
        if (!scratch.isValid()) {
            break;
        }
        QStringList batch;
        for (const qsizetype position : waiting) {
            batch.append(QDir::toNativeSeparators(QFileInfo(documentPaths[position]).absoluteFilePath()));
        }
        const SofficeRun run = runSoffice(batch, scratch, BatchWatch{&progress, converted, total});
        if (run.stopped || (!run.ended && !run.hung)) {
            // Stopped: what is left comes back empty. Else soffice cannot convert anything now: each
            // document is tried alone, which says why.
            break;
        }
        qsizetype lastConverted = -1;
        for (qsizetype j = 0; j < waiting.size(); ++j) {
            const QString text = run.outDir + u'/' + convertedName(documentPaths[waiting[j]]);
            const QString textPath =
                folder + QStringLiteral("/converted-") + QString::number(waiting[j]) + QStringLiteral(".txt");
            QString ignored;
            if (QFileInfo::exists(text) && saveInCodePage(text, textPath, &ignored)) {
                results[waiting[j]].textPath = textPath;
                lastConverted = j;
                ++converted;
            }
        }
        if (!run.hung) {
            if (progress.converted) {
                progress.converted(total, total);
            }
            break;
        }
        // The document after the last text written hung: it fails for good, and the ones after it get
        // a new start.
        const qsizetype hung = lastConverted + 1;
        if (hung >= waiting.size()) {
            break;
        }
        results[waiting[hung]].failure = conversionFailure(documentPaths[waiting[hung]], run.cause);
        waiting = waiting.mid(hung + 1);
    }
    return results;
}

} // namespace LibreOfficeConverter
