#pragma once

#include "ErrorLog.h"
#include "TimerInstall.h"

#include <functional>
#include <optional>

// What the window knows and does about the timer that starts scheduled publishing. The calls reach
// the system (systemctl, crontab, schtasks), so they run off the window's thread; tests put their own
// in place with setCalls.
namespace SchedulingTimer {

struct State
{
    TimerStatus timer;
    std::optional<ErrorLogEntry> lastFailure; // the last entry of Errors.txt
    QString logProblem;                       // Errors.txt could not be read
};

struct Calls
{
    std::function<State()> look;
    std::function<TimerOutcome(const TimerRequest&)> install;
};

// The real calls: installedTimer(), Errors.txt, installTimer().
Calls systemCalls();
void setCalls(Calls calls); // empty functions: the real ones again
const Calls& calls();

// The Configure FTP page's lines about the timer and the last failed turn.
QString describe(const State& state);

} // namespace SchedulingTimer
