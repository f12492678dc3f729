#include "Commands.h"
#include "ScheduledRun.h"
#include "Terminal.h"

#include <QString>

#include <cstdio>

// The scheduled run, started by an outside scheduler. Needs no display. Exit code: 0 when every
// project's turn went well, 1 when one failed (see "Errors.txt") or the run could not start, 2 on
// wrong usage.
int runAutoCommand(const CommandArguments& arguments)
{
    ScheduledRunOptions options;
    if (const std::optional<QString> wait = arguments.value("--wait")) {
        bool ok = false;
        const int seconds = wait->toInt(&ok);
        if (!ok || seconds < 0 || seconds > 24 * 3600) {
            Terminal::print(stderr, QStringLiteral("quorvel /auto: --wait takes seconds from 0 to 86400\n"));
            return 2;
        }
        options.lockTimeoutMs = seconds * 1000;
    }
    if (arguments.has("--verbose")) {
        // The FTP conversation goes where the rest of a scheduled run's report goes.
        options.conversationLog = [](const QString& line) { Terminal::print(stderr, line + u'\n'); };
    }
    // Other arguments are passed over: a scheduler's command line may carry anything else.

    ScheduledRunResult result;
    QString error;
    if (!RunScheduledUploads(options, &result, &error)) {
        Terminal::print(stderr, QStringLiteral("quorvel /auto: ") + error + u'\n');
        return 1;
    }
    if (!arguments.has("--quiet")) {
        Terminal::print(stderr, QStringLiteral("Scheduled run: %1 project(s), %2 failed.\n")
                                    .arg(result.projects)
                                    .arg(result.failedProjects));
    }
    return result.failedProjects == 0 ? 0 : 1;
}
