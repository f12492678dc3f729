/*
 * Turns the timer options of the command line into a TimerRequest and works out what a timer is
 * written with and when it next starts. timerEnvironment() puts timerDataFolder() in as
 * QUORVEL_HOME, and the platform code builds its units or crontab line from that list and
 * timerProgram(). nextTimerStart() asks no scheduler: it does its own arithmetic, so it has to
 * agree with the hour patterns those writers produce.
 */
#include "TimerInstall.h"

#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>

// Options that are not given leave the request's defaults in place. On false the request may
// already hold values from earlier arguments, so it should not be used then.
bool parseTimerRequest(const QStringList& arguments, bool install, TimerRequest* request, QString* error)
{
    bool kindGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--systemd") || argument == QLatin1String("--cron")) {
            // A second kind is refused even when it repeats the first.
            if (kindGiven) {
                *error = QStringLiteral("give --systemd or --cron, not both");
                return false;
            }
            kindGiven = true;
            request->kind = argument == QLatin1String("--cron") ? TimerKind::Cron : TimerKind::Systemd;
        } else if (install &&
                   (argument == QLatin1String("--every") || argument.startsWith(QLatin1String("--every=")))) {
            // "--every 6" and "--every=6" both give 6. With nothing after "--every" the value
            // stays empty, toInt() fails and the range message is returned. For an uninstall the
            // option ends up as an unknown argument.
            QString value;
            if (argument.contains(u'=')) {
                value = argument.mid(argument.indexOf(u'=') + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            }
            bool ok = false;
            request->everyHours = value.toInt(&ok);
            if (!ok || request->everyHours < 1 || request->everyHours > MaxTimerHours) {
                *error = QStringLiteral("--every takes a whole number of hours from 1 to %1").arg(MaxTimerHours);
                return false;
            }
        } else {
            *error = QStringLiteral("unknown argument \"") + argument + u'"';
            return false;
        }
    }
    return true;
}

QString timerProgram()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
}

QString timerDataFolder()
{
    // A timer's run has another working directory than this session, so a relative folder would
    // point elsewhere.
    return QDir::toNativeSeparators(QDir(dataFolder()).absolutePath());
}

QList<QPair<QString, QString>> timerEnvironment()
{
    QList<QPair<QString, QString>> environment{{QStringLiteral("QUORVEL_HOME"), timerDataFolder()}};
    // The variables the program itself reads, and where the timer units live; others of the shell
    // (a build script's QUORVEL_BUILD_DIR, say) mean nothing to a scheduled run.
    static const char* const carried[] = {"QUORVEL_BUILD_THREADS",      "QUORVEL_CA_FILE",
                                          "QUORVEL_CODEPAGE",           "QUORVEL_SOFFICE",
                                          "QUORVEL_SOFFICE_TIMEOUT_MS", "XDG_CONFIG_HOME"};
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const char* name : carried) {
        const QString key = QString::fromLatin1(name);
        // The values are fixed at this moment: a variable changed later reaches the timer only
        // through a new install.
        if (system.contains(key)) {
            environment.append({key, system.value(key)});
        }
    }
    return environment;
}

QDateTime nextTimerStart(const QDateTime& now, int everyHours)
{
    if (everyHours < 1) {
        return {};
    }
    // The first hour of the day divisible by everyHours after now, on the hour; the day's hours start
    // again at midnight (every 5 hours: 0, 5, 10, 15, 20, then 0).
    QDateTime candidate(now.date(), QTime(now.time().hour(), 0));
    // At 21:30 with 5 hours the candidate starts at 21:00, tries 22 and 23 and returns midnight,
    // as 0 is divisible by any interval. At exactly 10:00 the result is 15:00, not 10:00.
    for (int step = 0; step < 48; ++step) {
        candidate = candidate.addSecs(3600);
        if (candidate > now && candidate.time().hour() % everyHours == 0) {
            return candidate;
        }
    }
    return {};
}
