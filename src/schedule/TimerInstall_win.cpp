/*
 * Sets up, takes away and looks up a repeating Task Scheduler task by running schtasks and waiting
 * for it, with a small command file as what the task starts. That file is also the proof of
 * ownership: its opening bytes are a marker, and without them installing refuses to overwrite it,
 * while uninstalling and the status query do not even ask about the task. Installing writes the
 * file first and makes the task second. Uninstalling deletes the task first and the file second,
 * so a failed deletion leaves the marker in place for another try.
 */
#include "TextFile.h"
#include "TimerInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <windows.h>

// Windows: a Task Scheduler task, made and removed with schtasks. The task runs a small command file in
// the data folder that sets QUORVEL_HOME and starts the program, because a task's command line cannot
// set an environment variable itself.

namespace {

// Creating, querying and deleting find the task by this name alone, so a changed name would leave
// tasks made earlier out of reach.
const QLatin1String TaskName("Quorvel auto");
const QLatin1String WrapperName("quorvel-auto.cmd");
// Compared byte for byte with the start of the file. With another wording, command files written
// earlier would count as foreign: installing would refuse and uninstalling would find nothing.
const QLatin1String WrapperMarker("@rem Written by \"quorvel schedule install\"; \"quorvel schedule uninstall\" "
                                  "removes it.");
// The two quotes round the path count too, so a path of 259 characters still fits (259 + 2 = 261)
// and one of 260 does not.
constexpr qsizetype MaxTaskCommandLength = 261; // schtasks /TR

QString wrapperPath()
{
    return QDir::toNativeSeparators(timerDataFolder() + u'\\' + WrapperName);
}

// A command file's text: "%" would start a variable.
QString batchEscaped(const QString& text)
{
    QString escaped = text;
    // A command file reads "%%" as one plain percent sign, so a folder named 50%off is written as
    // 50%%off and arrives unchanged.
    escaped.replace(u'%', QStringLiteral("%%"));
    return escaped;
}

QByteArray wrapperText()
{
    QString text = WrapperMarker + QStringLiteral("\r\n");
    for (const auto& [name, value] : timerEnvironment()) {
        // The quotes enclose name and value together, so cmd takes characters such as "&"
        // literally and does not make the quotes part of the value.
        text += QStringLiteral("@set \"") + name + u'=' + batchEscaped(value) + QStringLiteral("\"\r\n");
    }
    text += QStringLiteral("@\"") + batchEscaped(timerProgram()) + QStringLiteral("\" /auto\r\n");
    return text.toLocal8Bit();
}

// False for a missing or unreadable file as well as for a foreign one; installTask therefore asks
// separately whether the file exists. Only the marker's length is read, so the lines after it may
// differ.
bool wrapperIsOurs()
{
    QFile file(wrapperPath());
    return file.open(QIODevice::ReadOnly) && file.read(WrapperMarker.size()) == QByteArray(WrapperMarker.data());
}

struct Schtasks
{
    bool ran = false;
    // Stays -1 unless the program ended normally, so a test for 0 also rules out a failed start, a
    // time-out and a crash.
    int exitCode = -1;
    QString said;
};

// schtasks from the system's own folder, never one that the current folder or the search path offers.
QString schtasksProgram()
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // On success the length excludes the closing null; for a buffer that is too small it is the
    // size needed. A value of MAX_PATH or more therefore means that folder was not filled.
    if (length == 0 || length >= MAX_PATH) {
        return QStringLiteral("schtasks");
    }
    return QString::fromWCharArray(folder, int(length)) + QStringLiteral("\\schtasks.exe");
}

Schtasks schtasks(const QStringList& arguments)
{
    Schtasks result;
    QProcess process;
    // With the null device as input, a question from schtasks meets the end of input instead of
    // waiting for an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(schtasksProgram(), arguments);
    // Blocks the caller for up to 10 s for the start and 60 s for the end. A program still running
    // then counts as not run.
    result.ran = process.waitForStarted(10000) && process.waitForFinished(60000);
    if (result.ran && process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    result.said = QString::fromLocal8Bit(process.readAllStandardError() + process.readAllStandardOutput()).trimmed();
    if (result.said.isEmpty()) {
        result.said = result.ran ? QStringLiteral("it ended with exit code %1").arg(result.exitCode)
                                 : QStringLiteral("it could not be run: ") + process.errorString();
    }
    return result;
}

int installTask(TimerOutcome& out, const TimerRequest& request)
{
    if (request.kind != TimerKind::Automatic) {
        return out.fail(QStringLiteral("--systemd and --cron are for Linux; on Windows the Task "
                                       "Scheduler is used"),
                        2);
    }
    // A missing file or one of our own goes on to be written; only an existing file without the
    // marker stops the installation.
    if (QFileInfo::exists(wrapperPath()) && !wrapperIsOurs()) {
        return out.fail(wrapperPath() + QStringLiteral(" was not written by quorvel; it is left as "
                                                       "it is and nothing was installed"));
    }
    // The quotes keep a path with spaces together as one program name when the task runs.
    const QString taskCommand = u'"' + wrapperPath() + u'"';
    if (taskCommand.size() > MaxTaskCommandLength) {
        return out.fail(QStringLiteral("the data folder's path is too long for a task's command "
                                       "line"));
    }
    QString error;
    if (!TextFile::writeBytes(wrapperPath(), wrapperText(), &error, TextFile::WriteMode::Atomic)) {
        return out.fail(error);
    }
    // /F replaces a task of the same name without asking, so installing again changes the
    // interval: everyHours of 3 gives "/SC HOURLY /MO 3".
    const Schtasks made =
        schtasks({QStringLiteral("/Create"), QStringLiteral("/F"), QStringLiteral("/TN"), QString(TaskName),
                  QStringLiteral("/SC"), QStringLiteral("HOURLY"), QStringLiteral("/MO"),
                  QString::number(request.everyHours), QStringLiteral("/TR"), taskCommand});
    if (made.exitCode != 0) {
        QFile::remove(wrapperPath());
        return out.fail(QStringLiteral("schtasks could not make the task: ") + made.said);
    }
    out.report += (QStringLiteral("Made the task \"%1\": \"quorvel /auto\" every %2 hour(s), with "
                                  "QUORVEL_HOME=%3 (through %4).\n")
                       .arg(TaskName)
                       .arg(request.everyHours)
                       .arg(timerDataFolder(), wrapperPath()));
    return 0;
}

int uninstallTask(TimerOutcome& out, const TimerRequest& request)
{
    if (request.kind != TimerKind::Automatic) {
        return out.fail(QStringLiteral("--systemd and --cron are for Linux; on Windows the Task "
                                       "Scheduler is used"),
                        2);
    }
    QString done;
    if (wrapperIsOurs()) {
        // A task that is already gone is no failure: the deletion is skipped and the command file
        // is still removed.
        const Schtasks query = schtasks({QStringLiteral("/Query"), QStringLiteral("/TN"), QString(TaskName)});
        if (query.exitCode == 0) {
            const Schtasks removed =
                schtasks({QStringLiteral("/Delete"), QStringLiteral("/F"), QStringLiteral("/TN"), QString(TaskName)});
            if (removed.exitCode != 0) {
                return out.fail(QStringLiteral("schtasks could not remove the task: ") + removed.said);
            }
            done += QStringLiteral("Removed the task \"%1\"\n").arg(TaskName);
        }
        if (!QFile::remove(wrapperPath())) {
            return out.fail(wrapperPath() + QStringLiteral(": cannot be removed"));
        }
        done += QStringLiteral("Removed ") + wrapperPath() + u'\n';
    }
    out.report += (done.isEmpty() ? QStringLiteral("Nothing to remove: no timer of quorvel is installed.\n") : done);
    return 0;
}

} // namespace

TimerOutcome installTimer(const TimerRequest& request)
{
    TimerOutcome out;
    (void)installTask(out, request);
    return out;
}

TimerOutcome uninstallTimer(const TimerRequest& request)
{
    TimerOutcome out;
    (void)uninstallTask(out, request);
    return out;
}

TimerStatus installedTimer()
{
    TimerStatus status;
    // The marker is checked first, so schtasks is not started at all when there is no command file
    // of ours.
    if (wrapperIsOurs() &&
        schtasks({QStringLiteral("/Query"), QStringLiteral("/TN"), QString(TaskName)}).exitCode == 0) {
        status.installed = true;
        status.kind = QStringLiteral("Task Scheduler");
    }
    return status;
}
