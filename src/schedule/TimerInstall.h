#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Making the system start "quorvel /auto" at regular times: a systemd user timer or a crontab line
// (Linux and other Unix systems), a Task Scheduler task (Windows). What is written runs this program
// file with the current data folder as QUORVEL_HOME, so the timer serves the Schedule.ini that
// `quorvel schedule list` shows. Each kind marks what it writes, and uninstall removes only that.

enum class TimerKind
{
    Automatic, // install: the one the system offers (systemd's user manager, else cron); uninstall: every kind
    Systemd,
    Cron,
};

struct TimerRequest
{
    TimerKind kind = TimerKind::Automatic;
    int everyHours = 1;
};

inline constexpr int MaxTimerHours = 24;

// "--every HOURS", "--systemd", "--cron" (install) or the kind alone (uninstall). False with a message
// on wrong usage.
[[nodiscard]] bool parseTimerRequest(const QStringList& arguments, bool install, TimerRequest* request, QString* error);

// What an install or uninstall did, for the command line and the window alike: report says what was
// written or removed (also when it then failed), error why it failed.
struct TimerOutcome
{
    int exitCode = 0; // 0 done, 1 failed, 2 wrong usage
    QString report;
    QString error;

    bool ok() const { return exitCode == 0; }
    int fail(const QString& message, int code = 1)
    {
        error = message;
        exitCode = code;
        return code;
    }
};

[[nodiscard]] TimerOutcome installTimer(const TimerRequest& request);
[[nodiscard]] TimerOutcome uninstallTimer(const TimerRequest& request);

// Whether a timer of this program is installed, how often it starts "quorvel /auto" and when next.
struct TimerStatus
{
    bool installed = false;
    QString kind;       // "systemd", "cron", "Task Scheduler"
    int everyHours = 0; // 0 when not known
    QDateTime nextRun;  // invalid when not known
};

// Looks at the system (systemd's unit folder, the crontab, the Task Scheduler); may take a moment, so
// the window asks off its thread.
[[nodiscard]] TimerStatus installedTimer();

// The next start of a timer that starts every everyHours hours on the hour from midnight (the
// systemd, cron and Task Scheduler forms this program writes), after now.
QDateTime nextTimerStart(const QDateTime& now, int everyHours);

// The program and data folder a timer runs with.
QString timerProgram();
QString timerDataFolder();

// The environment a timer's run gets, so that it works as the commands of this session do: QUORVEL_HOME
// (the data folder), each other QUORVEL_ variable the program reads that is set (the code page, the
// extra certificate authorities, the converter), and XDG_CONFIG_HOME when set (the key of the stored
// passwords is there).
QList<QPair<QString, QString>> timerEnvironment();
