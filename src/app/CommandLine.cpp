#include "CommandLine.h"

#include "AutoArgument.h"
#include "Commands.h"
#include "Terminal.h"

#include <QString>

#include <cstdio>

QString commandLineHelp()
{
    QString text = QStringLiteral("Usage:\n"
                                  "  quorvel                      open the window\n"
                                  "  quorvel PROJECT.prj          open the window with a project\n"
                                  "  quorvel --help               show this help\n"
                                  "  quorvel --version            show the version\n");
    for (const Command& c : commandTable) {
        QString line = QStringLiteral("  quorvel ") + QLatin1String(c.name);
        if (*c.usage) {
            line += u' ' + QLatin1String(c.usage);
        }
        // A long usage gets its summary on a line of its own, under the other summaries.
        if (line.size() < 30) {
            text += line.leftJustified(30) + u' ' + QLatin1String(c.summary) + u'\n';
        } else {
            text += line + u'\n' + QString(31, u' ') + QLatin1String(c.summary) + u'\n';
        }
    }
    text += QStringLiteral("\nEnvironment:\n"
                           "  QUORVEL_HOME      folder of Schedule.ini and Errors.txt (default: the program's folder,\n"
                           "                    or ~/.local/share/quorvel when that is read-only or in /usr)\n"
                           "  QUORVEL_CODEPAGE  8-bit code page of pages and project files (default: UTF-8)\n");

    text += QStringLiteral("\n\"quorvel COMMAND --help\" tells more about a command.\n");
    return text;
}

int runCommandLine(QStringList arguments)
{
    // A named command given first wins over "/auto" (AutoArgument.h).
    if (!arguments.isEmpty()) {
        if (const Command* named = findNamedCommand(arguments.first())) {
            arguments.removeFirst();
            return named->run(arguments);
        }
    }
    const qsizetype autoAt = autoArgumentIndex(arguments);
    if (autoAt >= 0) {
        arguments.removeAt(autoAt);
        return runAutoCommand(arguments);
    }

    if (arguments.isEmpty()) {
        Terminal::print(stdout, commandLineHelp());
        return 0;
    }
    const QString first = arguments.first();
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
        Terminal::print(stdout, commandLineHelp());
        return 0;
    }
    if (first == QLatin1String("--version")) {
        Terminal::print(stdout, QStringLiteral("quorvel " QUORVEL_VERSION "\n"));
        return 0;
    }
    Terminal::print(stderr, QStringLiteral("quorvel: unknown command \"") + first + QStringLiteral("\"\n\n") +
                                commandLineHelp());
    return 2;
}
