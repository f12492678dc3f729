/*
 * Changes settings of a project file as one step: either all assignments are accepted and saved,
 * or the file stays as it is. The project is loaded, the arguments are checked, passwords are
 * read, and then the values are applied and saved. Descriptions of the settings taken before and
 * after are compared to print what changed. The order matters, because each step that can refuse
 * comes before the first change to the project.
 */
#include "CommandSupport.h"
#include "Commands.h"
#include "SettingAssignment.h"
#include "Terminal.h"

#include <algorithm>
#include <cstdio>

namespace {

const char setCommandName[] = "set";

QString setUsage()
{
    return QStringLiteral("Usage: quorvel set PROJECT.prj NAME=VALUE... [FTPPassword] [FTPProxyPassword]\n");
}

QString setHelp()
{
    return setUsage() +
           QStringLiteral(
               "\nSets settings of a project file. NAME is a name that \"quorvel show\" prints or the key in the\n"
               "project file (chkEnableSchedule or EnableSchedule, FTPHostname or Hostname), in any letter case.\n"
               "Values are checked as the window checks them:\n"
               "  flags           1, 0, true, false, yes, no\n"
               "  numbers         whole numbers in the setting's range (NrArticles: 1 to 10000)\n"
               "  lists           the item's number or its text: comboUploadFrequency=Weekly, FTPProxyType=Site\n"
               "  texts, paths    kept as given, on one line\n"
               "When one NAME=VALUE is refused, nothing is changed. Passwords are never taken from the command\n"
               "line: name FTPPassword or FTPProxyPassword alone and type it (not shown), or pass it as a line on\n"
               "standard input. Each changed setting is printed as \"quorvel show\" prints it.\n"
               "\n"
               "Exit codes: 0 set, 1 failed (the project file could not be read or written), 2 wrong usage or a\n"
               "refused NAME=VALUE.\n");
}

} // namespace

int runSetCommand(const QStringList& arguments)
{
    if (CommandSupport::asksForHelp(arguments)) {
        return CommandSupport::printHelp(setHelp());
    }
    if (arguments.size() < 2) {
        return CommandSupport::fail(setCommandName,
                                    arguments.isEmpty() ? QStringLiteral("no project file named")
                                                        : QStringLiteral("no NAME=VALUE given"),
                                    2, setUsage());
    }
    Project project;
    QString path;
    if (!CommandSupport::loadExistingProject(setCommandName, arguments.first(), &project, &path)) {
        return 1;
    }
    QList<SettingAssignment> assignments;
    QString errors;
    // Gathers the refusals of all arguments, so that the user can correct them in one go.
    if (!parseAssignments(arguments.mid(1), &assignments, &errors)) {
        Terminal::print(stderr,
                        QStringLiteral("quorvel set: ") + path + QStringLiteral(" was not changed:\n") + errors);
        return 2;
    }
    QString error;
    // Comes after the check, so nobody types a password for a command that is then refused because
    // of another argument.
    if (!readAssignedPasswords(assignments, &error)) {
        return CommandSupport::fail(setCommandName, error);
    }

    // One text per row in the order of settingRows(); the loop after the save relies on the same
    // order to pair old and new by index.
    QStringList before;
    for (const SettingRow& row : settingRows()) {
        before.append(describeSetting(row, project));
    }
    // Applied in the order given, so the last one wins: NrArticles=5 NrArticles=8 leaves 8.
    for (const SettingAssignment& a : std::as_const(assignments)) {
        applyAssignment(a, project);
    }
    if (!CommandSupport::saveProject(project, path)) {
        return 1;
    }
    QString changed;
    qsizetype i = 0;
    for (const SettingRow& row : settingRows()) {
        const QString now = describeSetting(row, project);
        // Compares addresses, since an assignment points at its row in the table.
        const auto assigned = [&row](const SettingAssignment& a) { return a.row == &row; };
        // A password reads "(set)" both before and after it is replaced, so the comparison would
        // miss it; it is printed whenever it was given.
        const bool passwordGiven =
            row.kind == SettingKind::Password && std::any_of(assignments.cbegin(), assignments.cend(), assigned);
        // i++ must stay on the left of ||, where it runs for each row; on the right it would be
        // skipped and the later rows would be compared with the wrong text. Comparing all rows
        // also prints a setting that changed along with another, such as chkUseHD after
        // chkUseADPN=1.
        if (now != before[i++] || passwordGiven) {
            changed += now + u'\n';
        }
    }
    Terminal::print(stdout, changed);
    return 0;
}
