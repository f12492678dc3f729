/*
 * Installs, removes and looks up the timer on Unix, either as a pair of systemd user units or as
 * one crontab line. Installing builds the text from timerProgram() and timerEnvironment(), marks
 * it and writes it; for systemd the user manager is then asked to load and enable it. Uninstalling
 * and looking up find the timer again by the same marks, so these constants tie the functions
 * together. A crontab can only be replaced as a whole, so it is read, filtered and written back.
 * Messages travel up through string pointers or a TimerOutcome, and the public functions at the
 * end choose the kind.
 */
#include "TextFile.h"
#include "TimerInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace {

// unitIsOurs() compares the start of a unit file with this text byte by byte, so both units have
// to begin with it. After a change of the wording, units written earlier would count as someone
// else's.
const QLatin1String UnitMarker("# Written by \"quorvel schedule install\"; \"quorvel schedule uninstall\" removes it.");
// Stands at the end of the crontab line, where the shell takes it as a comment. withoutOurLines()
// and installedTimer() look for it at the line's end, so nothing may follow it in cronLine().
const QLatin1String CronMarker("# quorvel-auto, written by \"quorvel schedule install\"");
const QLatin1String ServiceName("quorvel-auto.service");
const QLatin1String TimerName("quorvel-auto.timer");

struct ToolRun
{
    bool started = false;
    // Stays -1 when the tool did not start, ran too long or crashed, so a comparison with 0 covers
    // those cases too.
    int exitCode = -1;
    QByteArray output;
    QByteArray errorOutput;
};

// Blocks the caller for up to 10 seconds until the tool starts and 60 more until it ends. Standard
// input is the null device, so a tool that asks a question reads an end of file and does not wait
// for an answer.
ToolRun runTool(const QString& program, const QStringList& arguments)
{
    ToolRun run;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    run.started = process.waitForStarted(10000);
    if (run.started && process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    } else if (run.started) {
        // Reached after a timeout or a crash. The second wait lets the killed process end before
        // its QProcess is destroyed, and what it had written so far is still collected below.
        process.kill();
        process.waitForFinished();
    }
    run.output = process.readAllStandardOutput();
    run.errorOutput = process.readAllStandardError();
    return run;
}

// An exit code of -1 in the message means that the tool was started but ran too long or crashed.
QString toolFailure(const QString& what, const ToolRun& run)
{
    if (!run.started) {
        return what + QStringLiteral(" could not be started");
    }
    const QString said = QString::fromLocal8Bit(run.errorOutput).trimmed();
    return what + QStringLiteral(" failed (exit code %1)").arg(run.exitCode) +
           (said.isEmpty() ? QString() : QStringLiteral(": ") + said);
}

// A control character in a path would end a line of the unit or the crontab.
bool fitsOnOneLine(const QString& text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// ---- systemd ----

QString unitFolder()
{
    // This location follows XDG_CONFIG_HOME and is ~/.config without it, which is where systemd's
    // user manager looks for units as well.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/systemd/user");
}

// A word of a unit file in double quotes: backslash and quote escaped, "%" (specifiers) doubled, and in
// a command line "$" (variables) doubled too.
QString unitQuoted(const QString& text, bool commandLine)
{
    // In a command line /opt/50%/a$b becomes "/opt/50%%/a$$b". In an Environment= line the dollar
    // stays single, because systemd expands no variables there and a doubled one would end up in
    // the value.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"') {
            quoted += u'\\';
            quoted += c;
        } else if (c == u'%') {
            quoted += QStringLiteral("%%");
        } else if (commandLine && c == u'$') {
            quoted += QStringLiteral("$$");
        } else {
            quoted += c;
        }
    }
    return quoted + u'"';
}

QByteArray serviceUnit()
{
    // With Type=oneshot the service counts as starting until the run has ended, so the timer does
    // not start a second run beside it.
    QString text = UnitMarker + QStringLiteral("\n[Unit]\nDescription=Publish the next scheduled articles (quorvel "
                                               "/auto)\n\n[Service]\nType=oneshot\n");
    // Name and value are quoted together as one word, which keeps spaces in a folder's path from
    // splitting the assignment.
    for (const auto& [name, value] : timerEnvironment()) {
        text += QStringLiteral("Environment=") + unitQuoted(name + u'=' + value, false) + u'\n';
    }
    text += QStringLiteral("ExecStart=") + unitQuoted(timerProgram(), true) + QStringLiteral(" /auto\n");
    return text.toUtf8();
}

QByteArray timerUnit(int hours)
{
    // For 5 hours "00/5" means 0, 5, 10, 15 and 20, the hours nextTimerStart() counts with.
    // installedTimer() reads the number back out of the OnCalendar line, so the format and its
    // pattern have to change together. Persistent=true makes up for a start missed while the timer
    // was inactive. No Unit= is needed, as systemd pairs a timer with the service of the same base
    // name.
    return (UnitMarker + QStringLiteral("\n[Unit]\nDescription=Start quorvel /auto every %1 hour(s)\n\n"
                                        "[Timer]\nOnCalendar=*-*-* 00/%1:00:00\nPersistent=true\n\n"
                                        "[Install]\nWantedBy=timers.target\n")
                             .arg(hours))
        .toUtf8();
}

// An installed systemctl is not enough: "show-environment" succeeds only when a user manager
// answers, which may not be so in a container or a bare session.
bool userManagerRunning()
{
    const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    return !systemctl.isEmpty() &&
           runTool(systemctl, {QStringLiteral("--user"), QStringLiteral("show-environment")}).exitCode == 0;
}

QString userName()
{
    const passwd* entry = getpwuid(getuid());
    // A user id without an entry in the password database gives null; the USER variable stands in
    // then.
    return entry ? QString::fromLocal8Bit(entry->pw_name) : qEnvironmentVariable("USER");
}

// Reads no more than the mark's length. A file that cannot be opened gives an empty array, which
// never equals the mark, so unitIsOurs() reports it as foreign.
QByteArray fileStart(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(UnitMarker.size()) : QByteArray();
}

// Whether a unit of ours stands at path. One of the same name without the mark is someone else's: it
// is named in foreign and left alone.
bool unitIsOurs(const QString& path, QString* foreign)
{
    // A missing file is neither ours nor foreign, so an install may create it.
    if (!QFileInfo::exists(path)) {
        return false;
    }
    if (fileStart(path) == QByteArray(UnitMarker.data(), UnitMarker.size())) {
        return true;
    }
    *foreign += QStringLiteral("  ") + path + u'\n';
    return false;
}

// Returns the exit code that is also kept in out. Once the units are written, out.report says so
// even if a later step fails, so the user learns that the files are there.
int installSystemd(TimerOutcome& out, int hours, bool managerRunning)
{
    const QString folder = unitFolder();
    QString foreign;
    // Both names are checked before the first write, and only the list of foreign units matters
    // here. One foreign unit is enough to stop the install with neither file touched.
    unitIsOurs(folder + u'/' + ServiceName, &foreign);
    unitIsOurs(folder + u'/' + TimerName, &foreign);
    if (!foreign.isEmpty()) {
        return out.fail(QStringLiteral("these units were not written by quorvel, so they are "
                                       "left as they are and nothing was installed:\n") +
                        foreign.chopped(1));
    }
    QString error;
    if (!QDir().mkpath(folder)) {
        return out.fail(folder + QStringLiteral(": the folder cannot be made"));
    }
    if (!TextFile::writeBytes(folder + u'/' + ServiceName, serviceUnit(), &error, TextFile::WriteMode::Atomic) ||
        !TextFile::writeBytes(folder + u'/' + TimerName, timerUnit(hours), &error, TextFile::WriteMode::Atomic)) {
        return out.fail(error);
    }
    out.report += (QStringLiteral("Wrote %1/%2 and %3: \"quorvel /auto\" every %4 hour(s), with "
                                  "QUORVEL_HOME=%5.\n")
                       .arg(folder, ServiceName, TimerName)
                       .arg(hours)
                       .arg(timerDataFolder()));
    const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    const QString enableByHand =
        QStringLiteral("systemctl --user daemon-reload && systemctl --user enable --now ") + TimerName;
    // An explicit --systemd gets this far without a running manager. The units stay in place, and
    // the outcome is a failure that names the commands to finish by hand.
    if (!managerRunning) {
        return out.fail(QStringLiteral("systemd's user manager is not running here, so the timer "
                                       "is not enabled yet. Once it runs: ") +
                        enableByHand);
    }
    // The manager has to read the new files before it can enable them. When the reload fails, its
    // result takes the place of the enable run, so the message below tells the real cause.
    const ToolRun reload = runTool(systemctl, {QStringLiteral("--user"), QStringLiteral("daemon-reload")});
    const ToolRun enable = reload.exitCode == 0
                               ? runTool(systemctl, {QStringLiteral("--user"), QStringLiteral("enable"),
                                                     QStringLiteral("--now"), QString(TimerName)})
                               : reload;
    if (enable.exitCode != 0) {
        return out.fail(toolFailure(QStringLiteral("systemctl"), enable) +
                        QStringLiteral(". The timer is written but not enabled: ") + enableByHand);
    }
    QString text = QStringLiteral("Enabled and started %1 (\"systemctl --user list-timers\" shows its next start).\n")
                       .arg(TimerName);
    const QString user = userName();
    // systemd-logind keeps one file per user with lingering enabled in this folder. Its absence
    // only adds a note; the install still succeeds.
    if (!QFileInfo::exists(QStringLiteral("/var/lib/systemd/linger/") + user)) {
        text += QStringLiteral("Note: user timers run only while %1 is logged in; \"loginctl enable-linger %1\" lets "
                               "them run at all times.\n")
                    .arg(user);
    }
    out.report += (text);
    return 0;
}

// True when units of ours were there (and are now gone); false with error set when removing failed.
bool uninstallSystemd(QString* done, QString* error)
{
    const QString folder = unitFolder();
    QString foreign;
    const bool service = unitIsOurs(folder + u'/' + ServiceName, &foreign);
    const bool timer = unitIsOurs(folder + u'/' + TimerName, &foreign);
    if (!foreign.isEmpty()) {
        *done += QStringLiteral("Left alone, not written by quorvel:\n") + foreign;
    }
    // No units of ours is a success as well. The caller tells the cases apart by whether anything
    // was added to done.
    if (!service && !timer) {
        return true;
    }
    const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    const bool managed = userManagerRunning();
    // Disabling comes before the files are removed, because systemctl needs the unit to know what
    // to stop and which links to take away.
    if (managed && timer) {
        // A timer that is not enabled makes this fail; there is nothing to undo then.
        runTool(systemctl,
                {QStringLiteral("--user"), QStringLiteral("disable"), QStringLiteral("--now"), QString(TimerName)});
    }
    // The timer goes first: if removing the service then fails, what remains is a service without
    // its timer, and a later uninstall still finds it by its mark.
    for (const QString& name : {QString(TimerName), QString(ServiceName)}) {
        const QString path = folder + u'/' + name;
        if ((name == TimerName ? timer : service) && !QFile::remove(path)) {
            *error = path + QStringLiteral(": cannot be removed");
            return false;
        }
        if (name == TimerName ? timer : service) {
            *done += QStringLiteral("Removed ") + path + u'\n';
        }
    }
    // Without a reload the manager would go on knowing the units whose files are gone.
    if (managed) {
        runTool(systemctl, {QStringLiteral("--user"), QStringLiteral("daemon-reload")});
    }
    return true;
}

// ---- cron ----

QString shellQuoted(const QString& text)
{
    // Nothing is special between single quotes except the quote itself, so it's becomes 'it'\''s':
    // close, an escaped quote, open again.
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString cronLine(int hours)
{
    QString line = QStringLiteral("0 ") + (hours == 1 ? QStringLiteral("*") : QStringLiteral("*/%1").arg(hours)) +
                   QStringLiteral(" * * *");
    for (const auto& [name, value] : timerEnvironment()) {
        line += u' ' + name + u'=' + shellQuoted(value);
    }
    return line + u' ' + shellQuoted(timerProgram()) + QStringLiteral(" /auto >/dev/null 2>&1 ") + CronMarker;
}

// The user's crontab as "crontab -l" gives it: empty when there is none. False with a message when it
// cannot be read: then it must not be written either, or the user's lines would be lost.
bool readCrontab(const QString& crontab, QByteArray* content, QString* error)
{
    const ToolRun run = runTool(crontab, {QStringLiteral("-l")});
    if (run.exitCode == 0) {
        *content = run.output;
        return true;
    }
    // "crontab -l" also exits with an error when the user simply has no crontab yet, and only its
    // text tells this from a real failure. Anything else counts as unreadable.
    if (run.started && run.exitCode == 1 && run.errorOutput.toLower().contains("no crontab")) {
        content->clear();
        return true;
    }
    *error = toolFailure(QStringLiteral("\"crontab -l\""), run) + QStringLiteral("; your crontab was not changed");
    return false;
}

// The crontab tool replaces the user's whole table with the file's content, so content has to hold
// the user's own lines too.
bool writeCrontab(const QString& crontab, const QByteArray& content, QString* error)
{
    QTemporaryFile file;
    // write() may only fill a buffer, so a full disk can show up as late as flush(). Checking it
    // keeps a shortened table from being installed.
    if (!file.open() || file.write(content) != content.size() || !file.flush()) {
        *error = QStringLiteral("a temporary file for the new crontab cannot be written: ") + file.errorString();
        return false;
    }
    // Closing does not delete the file. QTemporaryFile removes it when it goes out of scope, which
    // is after crontab has read it.
    file.close();
    const ToolRun run = runTool(crontab, {file.fileName()});
    if (run.exitCode != 0) {
        *error = toolFailure(QStringLiteral("\"crontab\""), run) + QStringLiteral("; your crontab was not changed");
        return false;
    }
    return true;
}

// The crontab without the lines install wrote; found tells whether there were any.
QByteArray withoutOurLines(const QByteArray& content, bool* found)
{
    QByteArray kept;
    *found = false;
    const QByteArray marker = QByteArray(CronMarker.data(), CronMarker.size());
    for (const QByteArray& line : content.split('\n')) {
        // Trimming lets the mark be found even with blanks or a carriage return after it.
        if (line.trimmed().endsWith(marker)) {
            *found = true;
        } else {
            kept += line + '\n';
        }
    }
    // "a\nb\n" splits into "a", "b" and an empty piece, which the loop joins to "a\nb\n\n";
    // dropping one line end restores the original. Empty content stays empty.
    kept.chop(1); // split() gives one more piece than there are line ends
    return kept;
}

int installCron(TimerOutcome& out, int hours)
{
    const QString crontab = QStandardPaths::findExecutable(QStringLiteral("crontab"));
    if (crontab.isEmpty()) {
        return out.fail(QStringLiteral("\"crontab\" is not installed (Debian: the cron package)"));
    }
    // Cron turns an unescaped "%" in a command into a line end, which would cut the command short.
    // The finished line can be tested as a whole because its fixed parts contain no "%".
    if (cronLine(hours).count(u'%') != 0) {
        return out.fail(QStringLiteral("a \"%\" in the program's path or its environment (QUORVEL_HOME, "
                                       "XDG_CONFIG_HOME) cannot be written into a crontab line; use "
                                       "--systemd"));
    }
    QByteArray content;
    QString error;
    if (!readCrontab(crontab, &content, &error)) {
        return out.fail(error);
    }
    // The old line is dropped before the new one is added, so installing again with another
    // interval leaves one line, not two.
    bool replaced = false;
    QByteArray updated = withoutOurLines(content, &replaced);
    // If the user's last line has no line end, ours would otherwise be joined to it and spoil
    // both.
    if (!updated.isEmpty() && !updated.endsWith('\n')) {
        updated += '\n';
    }
    const QString line = cronLine(hours);
    updated += line.toLocal8Bit() + '\n';
    if (!writeCrontab(crontab, updated, &error)) {
        return out.fail(error);
    }
    out.report += ((replaced ? QStringLiteral("Replaced the line in your crontab:\n")
                             : QStringLiteral("Added to your crontab:\n")) +
                   line + u'\n');
    return 0;
}

bool uninstallCron(QString* done, QString* error)
{
    const QString crontab = QStandardPaths::findExecutable(QStringLiteral("crontab"));
    if (crontab.isEmpty()) {
        return true;
    }
    QByteArray content;
    // An unreadable table ends the uninstall here, before anything could be written over it.
    if (!readCrontab(crontab, &content, error)) {
        return false;
    }
    bool found = false;
    const QByteArray kept = withoutOurLines(content, &found);
    // Without a line of ours the user's table is not rewritten at all.
    if (!found) {
        return true;
    }
    if (!writeCrontab(crontab, kept, error)) {
        return false;
    }
    *done += QStringLiteral("Removed the quorvel line from your crontab\n");
    return true;
}

} // namespace

TimerOutcome installTimer(const TimerRequest& request)
{
    TimerOutcome out;
    const auto environment = timerEnvironment();
    // Only the values need the test, as the names are constants in timerEnvironment(). It comes
    // before the choice of kind because a line end would break a unit and a crontab line alike.
    const bool environmentFits = std::all_of(environment.cbegin(), environment.cend(),
                                             [](const auto& pair) { return fitsOnOneLine(pair.second); });
    if (!fitsOnOneLine(timerProgram()) || !environmentFits) {
        out.fail(QStringLiteral("the program's path or its environment holds a control "
                                "character and cannot be written into a timer"));
        return out;
    }
    // A kind the user named is tried alone, with no fallback to the other. The installers' return
    // values can be dropped because out already holds code and message.
    switch (request.kind) {
    case TimerKind::Systemd:
        (void)installSystemd(out, request.everyHours, userManagerRunning());
        return out;
    case TimerKind::Cron:
        (void)installCron(out, request.everyHours);
        return out;
    case TimerKind::Automatic:
        break;
    }
    if (userManagerRunning()) {
        (void)installSystemd(out, request.everyHours, true);
        return out;
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("crontab")).isEmpty()) {
        (void)installCron(out, request.everyHours);
        return out;
    }
    out.fail(QStringLiteral("neither systemd's user manager nor \"crontab\" is there. "
                            "Install cron, or write the systemd units with --systemd and "
                            "enable them once the user manager runs"));
    return out;
}

TimerOutcome uninstallTimer(const TimerRequest& request)
{
    TimerOutcome out;
    QString done;
    QString error;
    bool ok = true;
    // Automatic passes both tests, so a timer of either kind is removed, or both. If the systemd
    // part fails, the crontab is not touched.
    if (request.kind != TimerKind::Cron) {
        ok = uninstallSystemd(&done, &error);
    }
    if (ok && request.kind != TimerKind::Systemd) {
        ok = uninstallCron(&done, &error);
    }
    // After a failure, done still lists what had been removed up to then, and the "Nothing to
    // remove" text is held back.
    out.report += (done.isEmpty() && ok ? QStringLiteral("Nothing to remove: no timer of quorvel is "
                                                         "installed.\n")
                                        : done);
    if (!ok) {
        out.fail(error);
    }
    return out;
}

// An enabled systemd timer is reported first. Units that are missing, foreign or not enabled lead
// on to the crontab, so they do not hide a working cron line.
TimerStatus installedTimer()
{
    TimerStatus status;
    QString foreign;
    const QString timerPath = unitFolder() + u'/' + TimerName;
    // Written units start nothing until the user manager has enabled the timer.
    if (unitIsOurs(timerPath, &foreign) && userManagerRunning() &&
        runTool(QStandardPaths::findExecutable(QStringLiteral("systemctl")),
                {QStringLiteral("--user"), QStringLiteral("is-enabled"), QString(TimerName)})
                .exitCode == 0) {
        status.installed = true;
        status.kind = QStringLiteral("systemd");
        QFile unit(timerPath);
        if (unit.open(QIODevice::ReadOnly)) {
            // The multiline option lets ^ and $ match at each line of the unit. If the line was
            // edited into another form, the timer still counts as installed but its interval stays
            // 0, not known.
            static const QRegularExpression calendar(QStringLiteral("^OnCalendar=\\*-\\*-\\* 00/(\\d+):00:00$"),
                                                     QRegularExpression::MultilineOption);
            const QRegularExpressionMatch match = calendar.match(QString::fromUtf8(unit.readAll()));
            status.everyHours = match.hasMatch() ? match.captured(1).toInt() : 0;
        }
    } else if (const QString crontab = QStandardPaths::findExecutable(QStringLiteral("crontab")); !crontab.isEmpty()) {
        const ToolRun run = runTool(crontab, {QStringLiteral("-l")});
        const QByteArray marker(CronMarker.data(), CronMarker.size());
        // A crontab that cannot be listed is treated like an empty one, and the status stays "not
        // installed".
        for (const QByteArray& line : run.exitCode == 0 ? run.output.split('\n') : QByteArrayList()) {
            if (!line.trimmed().endsWith(marker)) {
                continue;
            }
            status.installed = true;
            status.kind = QStringLiteral("cron");
            const QByteArray hours = line.simplified().split(' ').value(1);
            status.everyHours = hours == "*" ? 1 : hours.startsWith("*/") ? hours.mid(2).toInt() : 0;
        }
    }
    // With an unknown interval nextRun stays invalid, since there is nothing to calculate from.
    if (status.installed && status.everyHours > 0) {
        status.nextRun = nextTimerStart(QDateTime::currentDateTime(), status.everyHours);
    }
    return status;
}
