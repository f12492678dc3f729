#include "Commands.h"
#include "ScheduledRun.h"

#include <QString>

#include <cstdio>

namespace {

void printError(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

} // namespace

// The scheduled run, started by an outside scheduler. Needs no display. Exit code: 0 when every
// project's turn went well, 1 when one failed (see "Errors.txt") or the run could not start, 2 on
// wrong usage.
int runAutoCommand(const QStringList& arguments)
{
    ScheduledRunOptions options;
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("--wait="))) {
            bool ok = false;
            const int seconds = argument.mid(7).toInt(&ok);
            if (!ok || seconds < 0 || seconds > 24 * 3600) {
                printError(QStringLiteral("Usage: quorvel /auto [--wait=SECONDS]\n"));
                return 2;
            }
            options.lockTimeoutMs = seconds * 1000;
        }
        // Other arguments are ignored: a scheduler's command line may carry anything else.
    }

    ScheduledRunResult result;
    QString error;
    if (!RunScheduledUploads(options, &result, &error)) {
        printError(QStringLiteral("quorvel /auto: ") + error + u'\n');
        return 1;
    }
    printError(
        QStringLiteral("Scheduled run: %1 project(s), %2 failed.\n").arg(result.projects).arg(result.failedProjects));
    return result.failedProjects == 0 ? 0 : 1;
}
