#include "CodePage.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "ConsoleMessageHost.h"
#include "ProjectFile.h"
#include "ScheduleList.h"
#include "ScheduleOverview.h"
#include "Terminal.h"
#include "TimerInstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <cstdio>

namespace {

const char scheduleCommandName[] = "schedule";

QString scheduleUsage()
{
    return QStringLiteral("Usage: quorvel schedule list\n"
                          "       quorvel schedule remove PROJECT.prj\n"
                          "       quorvel schedule install [--every HOURS] [--systemd | --cron]\n"
                          "       quorvel schedule uninstall [--systemd | --cron]\n");
}

QString scheduleHelp()
{
    return scheduleUsage() +
           QStringLiteral(
               "\nThe schedule list (Schedule.ini in the data folder) holds the projects that \"quorvel build\n"
               "PROJECT.prj --upload\" registered while their chkEnableSchedule setting was on. Each start of\n"
               "\"quorvel /auto\" publishes at most one waiting article per due frequency of each project.\n"
               "\n"
               "  list       each registered project: articles waiting per frequency, when each frequency is\n"
               "             next due, how many were published\n"
               "  remove     drops a project from the list (its waiting articles are not published)\n"
               "  install    makes the system start \"quorvel /auto\" every HOURS hours (default 1; 1 to 24),\n"
               "             with the current data folder: a systemd user timer (~/.config/systemd/user/\n"
               "             quorvel-auto.timer and .service, enabled at once) or a line in your crontab (your\n"
               "             other lines are kept). Without --systemd or --cron: systemd when its user manager\n"
               "             is running, else cron. Installing again replaces what was installed.\n"
               "  uninstall  removes what install wrote, and nothing else (both kinds unless one is named)\n"
               "\n"
               "Exit codes: 0 done, 1 failed (the cause is on standard error), 2 wrong usage.\n");
}

// A run holds the lock for its whole length; the list is then shown as it was when the run began,
// instead of waiting for it.
bool scheduledRunAtWork(const QString& schedulePath)
{
    QLockFile lock(schedulePath + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    return lock.error() == QLockFile::LockFailedError;
}

QString describeProject(const ScheduledProject& p, const QDateTime& now)
{
    QString text = p.projectPath + u'\n';
    if (!QFileInfo(p.projectPath).isFile()) {
        text += QStringLiteral("  the project file is missing: every run logs an error for it\n");
    }
    text += QStringLiteral("  %1 waiting, %2 published\n").arg(p.waiting).arg(p.published);
    for (int k = 0; k < 4; ++k) {
        const ScheduledProject::Frequency& f = p.frequencies[size_t(k)];
        if (f.waiting == 0 && f.lastPickProblem.isEmpty()) {
            continue;
        }
        QString line = QStringLiteral("  %1: %2 waiting, ").arg(QLatin1String(UploadFrequencyNames[k])).arg(f.waiting);
        if (!f.lastPickProblem.isEmpty()) {
            line += QStringLiteral("every run fails this project: ") + f.lastPickProblem +
                    QStringLiteral(" Registering the project again for this frequency rewrites it.");
        } else if (f.lastPickBeyondDates) {
            line += QStringLiteral("never due (LastUploaded%1 lies beyond any date)").arg(k);
        } else if (!f.hasLastPick) {
            line += QStringLiteral("never due (no LastUploaded%1: register the project again)").arg(k);
        } else {
            line += describeDue(*f.dueAt, now);
        }
        text += line + u'\n';
    }
    if (p.withoutFrequency > 0) {
        text += QStringLiteral("  %1 waiting with no valid frequency: never published\n").arg(p.withoutFrequency);
    }
    if (p.waiting == 0) {
        text += QStringLiteral("  nothing waits: the next run drops the project from the list\n");
    }
    return text;
}

int listSchedule(const QStringList& arguments)
{
    if (!arguments.isEmpty()) {
        return CommandSupport::fail(scheduleCommandName, QStringLiteral("list takes no arguments"), 2, scheduleUsage());
    }
    const QString path = scheduleFilePath();
    ScheduleList list;
    QString error;
    if (!list.read(path, &error)) {
        return CommandSupport::fail(scheduleCommandName, error);
    }
    const QList<ScheduledProject> projects = scheduledProjects(list);
    QString text = QStringLiteral("Schedule list: ") + QDir::toNativeSeparators(path) + u'\n';
    if (scheduledRunAtWork(path)) {
        text += QStringLiteral("A scheduled run is at work now: it changes the list when it ends.\n");
    }
    if (projects.isEmpty()) {
        text += QStringLiteral("No project is scheduled.\n");
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (const ScheduledProject& p : projects) {
        text += u'\n' + describeProject(p, now);
    }
    Terminal::print(stdout, text);
    return 0;
}

// The section the argument names: the path as given or in full, as registered.
QByteArray sectionOf(const IniDocument& ini, const QString& given)
{
    for (const QString& candidate : {given, CommandSupport::absolutePath(given)}) {
        const QByteArray section = CodePage::encode(candidate);
        if (ini.hasSection(section)) {
            return section;
        }
    }
    return {};
}

int removeFromSchedule(const QStringList& arguments)
{
    if (arguments.size() != 1) {
        return CommandSupport::fail(scheduleCommandName, QStringLiteral("remove takes one project file"), 2,
                                    scheduleUsage());
    }
    const QString path = scheduleFilePath();
    ScheduleLock lock(path);
    ScheduleList list;
    QString error;
    if (!lock.acquire(10000, &error) || !list.read(path, &error)) {
        return CommandSupport::fail(scheduleCommandName, error);
    }
    const QByteArray section = sectionOf(list.document(), arguments.first());
    if (section.isEmpty()) {
        QString registered;
        for (const QByteArray& name : list.document().sectionNames()) {
            registered += QStringLiteral("  ") + CodePage::decode(name) + u'\n';
        }
        return CommandSupport::fail(
            scheduleCommandName, arguments.first() + QStringLiteral(" is not in the schedule list") +
                                     (registered.isEmpty() ? QStringLiteral(" (it is empty)")
                                                           : QStringLiteral("; it holds:\n") + registered.chopped(1)));
    }
    list.document().eraseSection(section);
    if (!list.writeIfChanged(&error)) {
        return CommandSupport::fail(scheduleCommandName, error);
    }
    Terminal::print(stdout, QStringLiteral("Removed %1 from the schedule list. While its chkEnableSchedule setting is "
                                           "on, \"quorvel build --upload\" registers it again.\n")
                                .arg(CodePage::decode(section)));
    return 0;
}

} // namespace

int runScheduleCommand(const QStringList& arguments)
{
    if (arguments.isEmpty() || CommandSupport::asksForHelp(arguments)) {
        if (arguments.isEmpty()) {
            return CommandSupport::fail(scheduleCommandName, QStringLiteral("name what to do"), 2, scheduleUsage());
        }
        return CommandSupport::printHelp(scheduleHelp());
    }
    const QString action = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (action == QLatin1String("list")) {
        return listSchedule(rest);
    }
    if (action == QLatin1String("remove")) {
        return removeFromSchedule(rest);
    }
    if (action == QLatin1String("install") || action == QLatin1String("uninstall")) {
        TimerRequest request;
        QString error;
        if (!parseTimerRequest(rest, action == QLatin1String("install"), &request, &error)) {
            return CommandSupport::fail(scheduleCommandName, error, 2, scheduleUsage());
        }
        return action == QLatin1String("install") ? installTimer(request) : uninstallTimer(request);
    }
    return CommandSupport::fail(scheduleCommandName, QStringLiteral("unknown action \"") + action + u'"', 2,
                                scheduleUsage());
}
