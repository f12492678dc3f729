#include "CommandHelp.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "ConsoleMessageHost.h"
#include "Terminal.h"

#include <cstdio>

namespace {

const char restartCommandName[] = "restart-directory";

} // namespace

int runRestartDirectoryCommand(const CommandArguments& arguments)
{
    const QStringList& rest = arguments.operands;
    const bool yes = arguments.has("--yes");
    if (rest.size() != 1) {
        return CommandSupport::fail(restartCommandName, QStringLiteral("name one project file"), 2,
                                    commandUsage(*findNamedCommand(QLatin1String(restartCommandName))));
    }
    Project project;
    QString path;
    if (!CommandSupport::loadExistingProject(restartCommandName, rest.first(), &project, &path)) {
        return 1;
    }
    const ContinuationState& c = project.continuation;
    if (!c.AddToLast && c.LIndex == 0 && c.LHeadline.isEmpty() && c.HeadlineList.isEmpty()) {
        Terminal::print(stdout, QStringLiteral("The next build of %1 already starts the directory pages at %2.\n")
                                    .arg(path)
                                    .arg(project.settings.StartIndex));
        return 0;
    }
    const QString question = QStringLiteral("The next build of %1 continues directory page %2 (%3 article(s) carried). "
                                            "Start the directory pages anew at %4 instead?")
                                 .arg(path)
                                 .arg(c.LIndex)
                                 .arg(c.HeadlineList.size())
                                 .arg(project.settings.StartIndex);
    if (!yes) {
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
    project.continuation = ContinuationState{};
    project.UpdateADPage();
    if (!CommandSupport::saveProject(project, path)) {
        return 1;
    }
    Terminal::print(
        stdout, QStringLiteral("The next build starts the directory pages at %1.\n").arg(project.settings.StartIndex));
    return 0;
}
