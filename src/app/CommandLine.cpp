/*
 * Turns the arguments after the program path into one action and an exit code. The checks run from
 * most to least specific: a named command, the build's manual page, shell completion, the
 * scheduled run, version, help, and last an unknown command with exit code 2. The first match
 * returns, so their order decides what wins. Commands, scheduled run included, go through one
 * helper that sorts their arguments against their table row before running them.
 */
#include "CommandLine.h"

#include "AutoArgument.h"
#include "CommandHelp.h"
#include "Commands.h"
#include "Completion.h"
#include "NearestName.h"
#include "Terminal.h"
#include "TextHelpers.h"

#include <QString>

#include <algorithm>
#include <cstdio>

namespace {

// Help goes to standard output with exit code 0, wrong usage to standard error with 2; in neither
// case is the command's function called.
int runWithArguments(const Command& command, const QStringList& arguments)
{
    CommandArguments sorted;
    QString error;
    switch (sortArguments(command, arguments, &sorted, &error)) {
    case ArgumentsVerdict::Help:
        Terminal::print(stdout, commandHelp(command));
        return 0;
    case ArgumentsVerdict::WrongUsage:
        Terminal::print(stderr, QStringLiteral("quorvel ") + QLatin1String(command.name) + QStringLiteral(": ") +
                                    error + u'\n' + commandUsage(command));
        return 2;
    case ArgumentsVerdict::Run:
        break;
    }
    return command.run(sorted);
}

QStringList commandNames()
{
    QStringList names;
    for (const Command& c : commandTable()) {
        names.append(QLatin1String(c.name));
    }
    return names;
}

} // namespace

int runCommandLine(QStringList arguments)
{
    // A named command given first wins over "/auto" (AutoArgument.h).
    if (!arguments.isEmpty()) {
        if (const Command* named = findNamedCommand(arguments.first())) {
            arguments.removeFirst();
            return runWithArguments(*named, arguments);
        }
        if (arguments.first() == QLatin1String("__manual-page") && arguments.size() == 2) {
            // For the build, which installs what this prints as quorvel(1).
            Terminal::print(stdout, manualPage(arguments.at(1)));
            return 0;
        }
        // Must stay ahead of the "/auto" check: the words being completed may include "/auto", and
        // pressing Tab must not start a scheduled run.
        if (arguments.first() == QLatin1String(completionCommandName)) {
            arguments.removeFirst();
            Terminal::print(stdout, completionCandidates(arguments));
            return 0;
        }
    }
    const qsizetype autoAt = autoArgumentIndex(arguments);
    if (autoAt >= 0) {
        arguments.removeAt(autoAt);
        return runWithArguments(autoCommand(), arguments);
    }

    if (arguments.isEmpty()) {
        Terminal::print(stdout, commandLineHelp());
        return 0;
    }
    const QString first = arguments.first();
    // Tested before help, so "--version --help" prints the version.
    if (arguments.contains(QStringLiteral("--version")) || arguments.contains(QStringLiteral("-V"))) {
        Terminal::print(stdout, QStringLiteral("quorvel " QUORVEL_VERSION "\n"));
        return 0;
    }
    // "help show" prints the help of show; an unknown name falls through to the general help
    // below, still with exit code 0.
    if (first == QLatin1String("help") && arguments.size() == 2) {
        if (const Command* named = findNamedCommand(arguments.at(1))) {
            Terminal::print(stdout, commandHelp(*named));
            return 0;
        }
    }
    const bool asksForHelp = first == QLatin1String("help") || arguments.contains(QStringLiteral("--help")) ||
                             arguments.contains(QStringLiteral("-h"));
    if (asksForHelp) {
        // "quorvel /auto --help" tells of the scheduled run, which it never starts (AutoArgument.h).
        const bool ofAuto = std::any_of(arguments.cbegin(), arguments.cend(), [](const QString& a) {
            return TextHelpers::equalsCaseBlind(a, QStringLiteral("/auto"));
        });
        Terminal::print(stdout, ofAuto ? commandHelp(autoCommand()) : commandLineHelp());
        return 0;
    }
    Terminal::print(stderr, QStringLiteral("quorvel: unknown command \"") + first + u'"' +
                                didYouMean(first, commandNames()) +
                                QStringLiteral("\n\"quorvel --help\" lists the commands.\n"));
    return 2;
}
