/*
 * Gathers what is known about the publishing timer and puts it into words. The work goes through
 * two replaceable functions, look and install, kept in one static set that starts as the system's
 * own. A State from look is meant for describe, which reads nothing but its argument and so can
 * run without touching the system.
 */
#include "SchedulingTimer.h"

#include <QLocale>

namespace SchedulingTimer {

namespace {
Calls& installed()
{
    static Calls calls = systemCalls();
    return calls;
}
} // namespace

Calls systemCalls()
{
    Calls calls;
    calls.look = [] {
        State state;
        state.timer = installedTimer();
        ErrorLog log;
        // When the log cannot be loaded, the timer's status is still returned and lastFailure
        // stays empty.
        if (!log.load(ErrorLog::defaultPath(), &state.logProblem)) {
            return state;
        }
        state.lastFailure = log.lastEntry();
        return state;
    };
    calls.install = [](const TimerRequest& request) { return installTimer(request); };
    return calls;
}

// Each empty function is replaced on its own, so look can be swapped while install stays real;
// setCalls({}) restores both.
void setCalls(Calls calls)
{
    const Calls real = systemCalls();
    installed().look = calls.look ? std::move(calls.look) : real.look;
    installed().install = calls.install ? std::move(calls.install) : real.install;
}

const Calls& calls()
{
    return installed();
}

QString describe(const State& state)
{
    QString text;
    if (state.timer.installed) {
        text = QStringLiteral("Scheduled publishing: a timer (%1) starts it").arg(state.timer.kind);
        // An interval of 0 is left out of the text; 1 gives "every hour" and 6 gives "every 6
        // hours".
        if (state.timer.everyHours > 0) {
            text += state.timer.everyHours == 1 ? QStringLiteral(" every hour")
                                                : QStringLiteral(" every %1 hours").arg(state.timer.everyHours);
        }
        if (state.timer.nextRun.isValid()) {
            text +=
                QStringLiteral("; next at ") + QLocale::system().toString(state.timer.nextRun, QLocale::ShortFormat);
        }
        text += u'.';
    } else {
        text = QStringLiteral("Scheduled publishing: no timer is installed, so scheduled articles are not published.");
    }
    text += u'\n';
    // A log problem comes first, because without it an empty lastFailure would read as "No
    // scheduled turn has failed".
    if (!state.logProblem.isEmpty()) {
        text += state.logProblem;
    } else if (state.lastFailure) {
        const ErrorLogEntry& failure = *state.lastFailure;
        text += QStringLiteral("Last failed turn (Errors.txt): ") + failure.stamp;
        if (!failure.projectPath.isEmpty()) {
            text += QStringLiteral(", \"") + failure.projectPath + u'"';
        }
        // Keeps only the message's first line, so the failure takes one line of the text.
        text += QStringLiteral(": ") + failure.message.section(u'\n', 0, 0);
    } else {
        text += QStringLiteral("No scheduled turn has failed (Errors.txt holds no entry).");
    }
    return text;
}

} // namespace SchedulingTimer
