#pragma once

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

// The commands; they print what they did and return the exit code (0 done, 1 failed).
int installTimer(const TimerRequest& request);
int uninstallTimer(const TimerRequest& request);

// The program and data folder a timer runs with.
QString timerProgram();
QString timerDataFolder();

// The environment a timer's run gets, so that it works as the commands of this session do: QUORVEL_HOME
// (the data folder), every other QUORVEL_ variable that is set (the code page, the converter), and
// XDG_CONFIG_HOME when set (the key of the stored passwords is there). Names are [A-Za-z0-9_] only.
QList<QPair<QString, QString>> timerEnvironment();
