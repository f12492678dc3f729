#include "CodePage.h"
#include "CommandHelp.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "ConsoleMessageHost.h"
#include "NearestName.h"
#include "ProjectFile.h"
#include "ScheduleList.h"
#include "ScheduleOverview.h"
#include "Terminal.h"
#include "TimerInstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <algorithm>
#include <cstdio>

namespace {

const char scheduleCommandName[] = "schedule";

QString scheduleUsage()
{
    return commandUsage(*findNamedCommand(QLatin1String(scheduleCommandName)));
}

// A run holds the lock for its whole length; the list is then shown as it was when the run began,
// instead of waiting for it.
bool scheduledRunAtWork(const QString& schedulePath)
{
    // The test is to take the lock oneself: success means no run holds it, and it is given back at
    // once so that a run starting now is not kept out.
    QLockFile lock(schedulePath + QStringLiteral(".lock"));
    // With 0 a lock is not judged stale by its age. QLockFile's default of 30 seconds would let
    // this test take over the lock of a longer run.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    // Other errors, such as a folder where the lock file cannot be created, tell nothing about a
    // run and count as none at work.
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

// The list as one JSON object, for scripts: every project with its counts and, per frequency, when it
// is next due (ISO 8601 local time; null when never).
QString scheduleJson(const QString& path, bool atWork, const QList<ScheduledProject>& projects)
{
    QJsonArray listed;
    for (const ScheduledProject& p : projects) {
        QJsonArray frequencies;
        for (int k = 0; k < 4; ++k) {
            const ScheduledProject::Frequency& f = p.frequencies[size_t(k)];
            if (f.waiting == 0 && f.lastPickProblem.isEmpty()) {
                continue;
            }
            QJsonObject frequency{{QStringLiteral("frequency"), QLatin1String(UploadFrequencyNames[k])},
                                  {QStringLiteral("waiting"), f.waiting},
                                  {QStringLiteral("dueAt"), f.dueAt && f.lastPickProblem.isEmpty()
                                                                ? QJsonValue(f.dueAt->toString(Qt::ISODate))
                                                                : QJsonValue()}};
            if (!f.lastPickProblem.isEmpty()) {
                frequency.insert(QStringLiteral("problem"), f.lastPickProblem);
            }
            frequencies.append(frequency);
        }
        listed.append(QJsonObject{{QStringLiteral("project"), p.projectPath},
                                  {QStringLiteral("projectFileExists"), QFileInfo(p.projectPath).isFile()},
                                  {QStringLiteral("waiting"), p.waiting},
                                  {QStringLiteral("published"), p.published},
                                  {QStringLiteral("withoutFrequency"), p.withoutFrequency},
                                  {QStringLiteral("frequencies"), frequencies}});
    }
    const QJsonObject all{{QStringLiteral("schedule"), QDir::toNativeSeparators(path)},
                          {QStringLiteral("runAtWork"), atWork},
                          {QStringLiteral("projects"), listed}};
    return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Indented));
}

int listSchedule(const QStringList& arguments, bool json)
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
    if (json) {
        Terminal::print(stdout, scheduleJson(path, scheduledRunAtWork(path), projects));
        return 0;
    }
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
    // The text as given comes first, so a name copied from the list matches as it stands; then the
    // full path, so "site.prj" typed in /work also finds "/work/site.prj". The project file itself
    // is not looked for here, so a project whose file is gone can still be removed.
    for (const QString& candidate : {given, CommandSupport::absolutePath(given)}) {
        // Section names are bytes in the code page of the list, so the candidate is encoded before
        // it is compared.
        const QByteArray section = CodePage::encode(candidate);
        if (ini.hasSection(section)) {
            return section;
        }
    }
    // An empty name tells the caller that neither form is registered.
    return {};
}

int removeFromSchedule(const QStringList& arguments)
{
    if (arguments.size() != 1) {
        return CommandSupport::fail(scheduleCommandName, QStringLiteral("remove takes one project file"), 2,
                                    scheduleUsage());
    }
    const QString path = scheduleFilePath();
    // Stays in scope until the function returns, so that reading, erasing and writing happen under
    // one lock. If the list were read before the lock was held, a run could change the file in
    // between and this write would undo its changes.
    ScheduleLock lock(path);
    ScheduleList list;
    QString error;
    // The list is not read when the lock cannot be had, and error then holds the cause of
    // whichever step failed.
    if (!lock.acquire(10000, &error) || !list.read(path, &error)) {
        return CommandSupport::fail(scheduleCommandName, error);
    }
    const QByteArray section = sectionOf(list.document(), arguments.first());
    if (section.isEmpty()) {
        // A refused name is answered with the registered ones, so that the user can copy the right
        // spelling; chopped(1) drops the line break after the last one.
        QString registered;
        for (const QByteArray& name : list.document().sectionNames()) {
            registered += QStringLiteral("  ") + CodePage::decode(name) + u'\n';
        }
        return CommandSupport::fail(
            scheduleCommandName, arguments.first() + QStringLiteral(" is not in the schedule list") +
                                     (registered.isEmpty() ? QStringLiteral(" (it is empty)")
                                                           : QStringLiteral("; it holds:\n") + registered.chopped(1)));
    }
    // Changes the document in memory; the file changes with writeIfChanged, so success is reported
    // after that and not here.
    list.document().eraseSection(section);
    if (!list.writeIfChanged(&error)) {
        return CommandSupport::fail(scheduleCommandName, error);
    }
    Terminal::print(stdout, QStringLiteral("Removed %1 from the schedule list. While its chkEnableSchedule setting is "
                                           "on, \"quorvel build --upload\" registers it again.\n")
                                .arg(CodePage::decode(section)));
    // The timer is left alone: removing the last project does not uninstall it.
    return 0;
}

} // namespace

int runScheduleCommand(const CommandArguments& arguments)
{
    if (arguments.operands.isEmpty()) {
        return CommandSupport::fail(scheduleCommandName, QStringLiteral("name what to do"), 2, scheduleUsage());
    }
    const QString action = arguments.operands.first();
    const QStringList rest = arguments.operands.mid(1);
    const auto refuseOptions = [&](std::initializer_list<const char*> allowed) {
        for (const CommandArguments::Option& option : arguments.options) {
            if (std::none_of(allowed.begin(), allowed.end(),
                             [&](const char* name) { return option.name == QLatin1String(name); })) {
                return CommandSupport::fail(scheduleCommandName, action + QStringLiteral(" takes no ") + option.name, 2,
                                            scheduleUsage());
            }
        }
        return 0;
    };
    if (action == QLatin1String("list")) {
        if (const int refused = refuseOptions({"--json"})) {
            return refused;
        }
        return listSchedule(rest, arguments.has("--json"));
    }
    if (action == QLatin1String("remove")) {
        if (const int refused = refuseOptions({})) {
            return refused;
        }
        return removeFromSchedule(rest);
    }
    if (action == QLatin1String("install") || action == QLatin1String("uninstall")) {
        const bool install = action == QLatin1String("install");
        if (const int refused =
                install ? refuseOptions({"--every", "--systemd", "--cron"}) : refuseOptions({"--systemd", "--cron"})) {
            return refused;
        }
        if (!rest.isEmpty()) {
            return CommandSupport::fail(
                scheduleCommandName, QStringLiteral("unknown argument \"") + rest.first() + u'"', 2, scheduleUsage());
        }
        QStringList timerArguments;
        for (const CommandArguments::Option& option : arguments.options) {
            timerArguments.append(option.value.isEmpty() ? option.name : option.name + u'=' + option.value);
        }
        TimerRequest request;
        QString error;
        if (!parseTimerRequest(timerArguments, install, &request, &error)) {
            return CommandSupport::fail(scheduleCommandName, error, 2, scheduleUsage());
        }
        const TimerOutcome outcome = install ? installTimer(request) : uninstallTimer(request);
        Terminal::print(stdout, outcome.report);
        return outcome.ok() ? 0 : CommandSupport::fail(scheduleCommandName, outcome.error, outcome.exitCode);
    }
    return CommandSupport::fail(
        scheduleCommandName,
        QStringLiteral("unknown action \"") + action + u'"' +
            didYouMean(action,
                       QString::fromLatin1(findNamedCommand(QLatin1String(scheduleCommandName))->actions).split(u'|')),
        2, scheduleUsage());
}
