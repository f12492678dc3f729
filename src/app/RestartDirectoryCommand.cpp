/*
 * Clears the state a project keeps between builds for its directory pages, so that the next build
 * begins them at StartIndex. The command checks its arguments, loads the project, stops early when
 * there is nothing to clear, gets a yes from --yes or from a person, and then resets and saves.
 * The changes are made in memory, so a run that ends before the save leaves the project file as it
 * was.
 */
#include "CommandSupport.h"
#include "Commands.h"
#include "ConsoleMessageHost.h"
#include "Terminal.h"

#include <cstdio>

namespace {

const char restartCommandName[] = "restart-directory";

QString restartUsage()
{
    return QStringLiteral("Usage: quorvel restart-directory PROJECT.prj [--yes]\n");
}

QString restartHelp()
{
    return restartUsage() +
           QStringLiteral(
               "\nEvery build goes on filling the last article directory page of the build before it. This makes\n"
               "the next build start the directory pages anew, at StartIndex, as a new project does: it forgets the\n"
               "last page (LIndex, LHeadline) and the articles carried for it. Pages already built stay as they\n"
               "are. At a terminal it asks first; --yes answers for scripts (without it and without a terminal\n"
               "nothing is changed).\n"
               "\nExit codes: 0 done, 1 failed or not confirmed, 2 wrong usage.\n");
}

} // namespace

int runRestartDirectoryCommand(const QStringList& arguments)
{
    if (CommandSupport::asksForHelp(arguments)) {
        return CommandSupport::printHelp(restartHelp());
    }
    QStringList rest = arguments;
    // Takes --yes out wherever it stands, and more than once if repeated, so that what is left
    // must be exactly the project file. A mistyped option is then refused as a second argument or
    // by its leading dash.
    const bool yes = rest.removeAll(QStringLiteral("--yes")) > 0;
    if (rest.size() != 1 || rest.first().startsWith(u'-')) {
        return CommandSupport::fail(restartCommandName, QStringLiteral("name one project file"), 2, restartUsage());
    }
    Project project;
    QString path;
    if (!CommandSupport::loadExistingProject(restartCommandName, rest.first(), &project, &path)) {
        return 1;
    }
    const ContinuationState& c = project.continuation;
    // Each of these fields alone can make the next build continue, so all four must be at rest
    // before the command may say there is nothing to do.
    if (!c.AddToLast && c.LIndex == 0 && c.LHeadline.isEmpty() && c.HeadlineList.isEmpty()) {
        Terminal::print(stdout, QStringLiteral("The next build of %1 already starts the directory pages at %2.\n")
                                    .arg(path)
                                    .arg(project.settings.StartIndex));
        return 0;
    }
    // Built before the reset: c refers into project, so afterwards it would show the cleared page
    // number and an empty list.
    const QString question = QStringLiteral("The next build of %1 continues directory page %2 (%3 article(s) carried). "
                                            "Start the directory pages anew at %4 instead?")
                                 .arg(path)
                                 .arg(c.LIndex)
                                 .arg(c.HeadlineList.size())
                                 .arg(project.settings.StartIndex);
    if (!yes) {
        // Without a terminal nobody can answer, so the command fails with the question in its
        // message instead of reading piped input as an answer.
        if (!Terminal::isTerminal(stdin)) {
            return CommandSupport::fail(restartCommandName,
                                        question + QStringLiteral(" Nothing was changed: there is no terminal "
                                                                  "to ask (--yes answers for scripts)."));
        }
        ConsoleMessageHost host;
        if (host.showMessage(QStringLiteral("Question"), question, MessageIcon::Question, MessageButtons::YesNo) !=
            MessageAnswer::Yes) {
            return CommandSupport::fail(restartCommandName, QStringLiteral("nothing was changed"));
        }
    }
    // UpdateADPage runs after the reset, so it works on the cleared state, and before the save, so
    // its result is written too.
    project.continuation = ContinuationState{};
    project.UpdateADPage();
    if (!CommandSupport::saveProject(project, path)) {
        return 1;
    }
    Terminal::print(
        stdout, QStringLiteral("The next build starts the directory pages at %1.\n").arg(project.settings.StartIndex));
    return 0;
}
