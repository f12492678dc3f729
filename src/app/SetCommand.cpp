#include "CommandHelp.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "SettingAssignment.h"
#include "Terminal.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

const char setCommandName[] = "set";

// The pages whose LATEST block is refreshed, as "quorvel show" lists them.
QString describePages(const QStringList& pages)
{
    if (pages.isEmpty()) {
        return QLatin1String(PagesToUpdateName) + QStringLiteral("=\n");
    }
    QString text;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        text += QLatin1String(PagesToUpdateName) + u'[' + QString::number(i) + QStringLiteral("]=") +
                CommandSupport::forTerminal(pages[i]) + u'\n';
    }
    return text;
}

bool isLocalPathSetting(const SettingRow* row)
{
    for (QString ProjectSettings::*member : {&ProjectSettings::TargetDirectory, &ProjectSettings::HTMLTemplate,
                                             &ProjectSettings::DirectoryTemplate, &ProjectSettings::LinkToAD}) {
        if (row && row->kind == SettingKind::Text && row->text.setting == member) {
            return true;
        }
    }
    return false;
}

// A relative path is taken from the project file's folder, where a person typing it beside the project
// means it, and checked and stored whole: a build reads the stored text from wherever it runs (the
// window, a scheduler), and a relative output folder would send the pages into the program's data
// folder.
QStringList withRelativePathsResolved(const QStringList& arguments, const QString& projectPath)
{
    const QDir projectFolder = QFileInfo(projectPath).absoluteDir();
    QStringList resolved;
    for (const QString& argument : arguments) {
        const qsizetype equals = argument.indexOf(u'=');
        const QString value = equals < 0 ? QString() : argument.mid(equals + 1);
        if (equals > 0 && isLocalPathSetting(settingForName(argument.left(equals))) && !value.trimmed().isEmpty() &&
            QDir::isRelativePath(value)) {
            resolved.append(argument.left(equals + 1) +
                            QDir::toNativeSeparators(QDir::cleanPath(projectFolder.absoluteFilePath(value))));
        } else {
            resolved.append(argument);
        }
    }
    return resolved;
}

} // namespace

int runSetCommand(const CommandArguments& arguments)
{
    const QStringList& operands = arguments.operands;
    if (operands.size() < 2) {
        return CommandSupport::fail(setCommandName,
                                    operands.isEmpty() ? QStringLiteral("no project file named")
                                                       : QStringLiteral("no NAME=VALUE given"),
                                    2, commandUsage(*findNamedCommand(QLatin1String(setCommandName))));
    }
    QList<SettingAssignment> assignments;
    QString errors;
    if (!parseAssignments(withRelativePathsResolved(operands.mid(1), CommandSupport::absolutePath(operands.first())),
                          &assignments, &errors)) {
        Terminal::print(stderr, QStringLiteral("quorvel set: ") + CommandSupport::absolutePath(operands.first()) +
                                    QStringLiteral(" was not changed:\n") + errors);
        return 2;
    }
    Project project;
    QString path;
    if (!CommandSupport::loadExistingProject(setCommandName, operands.first(), &project, &path)) {
        return 1;
    }
    QString error;
    if (!readAssignedPasswords(assignments, &error)) {
        return CommandSupport::fail(setCommandName, error);
    }
    for (const SettingAssignment& a : std::as_const(assignments)) {
        if (!a.warning.isEmpty()) {
            Terminal::print(stderr, QStringLiteral("quorvel set: note: ") + a.warning + u'\n');
        }
    }

    QStringList before;
    for (const SettingRow& row : settingRows()) {
        before.append(describeSetting(row, project));
    }
    const QStringList pagesBefore = project.FilesToUpdate;
    for (const SettingAssignment& a : std::as_const(assignments)) {
        applyAssignment(a, project);
    }
    if (!CommandSupport::saveProject(project, path)) {
        return 1;
    }
    QString changed;
    qsizetype i = 0;
    for (const SettingRow& row : settingRows()) {
        if (row.kind == SettingKind::Count) { // a list's size follows its list
            ++i;
            continue;
        }
        const QString now = describeSetting(row, project);
        const auto assigned = [&row](const SettingAssignment& a) { return a.row == &row; };
        const bool passwordGiven =
            row.kind == SettingKind::Password && std::any_of(assignments.cbegin(), assignments.cend(), assigned);
        if (now != before[i++] || passwordGiven) {
            changed += CommandSupport::forTerminal(now) + u'\n';
        }
    }
    if (project.FilesToUpdate != pagesBefore) {
        changed += describePages(project.FilesToUpdate);
    }
    Terminal::print(stdout, changed);
    return 0;
}
