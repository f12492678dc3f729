/*
 * Creates a project file from command-line options, settings and articles. The arguments, the
 * target path, the settings, the passwords and the articles are checked in that order before a
 * project is built in memory, so a mistake in them ends the command with no file touched. Starter
 * templates are then copied if asked for, because their paths go into the project, and saving
 * comes last. Wrong usage and bad settings return 2, a failed save returns 1.
 */
#include "ArticleFiles.h"
#include "CommandHelp.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "SettingAssignment.h"
#include "StarterTemplates.h"
#include "Terminal.h"
#include "TextFile.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char newCommandName[] = "new";

// An empty string means the option was not given; an option given with an empty value is treated
// the same.
struct NewArguments
{
    QString project;
    QString htmlTemplate;
    QString directoryTemplate;
    QString output;
    QStringList articles;
    QStringList settings;
    bool force = false;
    bool starter = false;
};

// False on wrong usage, with the reason. The first operand that is no setting names the project.
bool parseNewArguments(const CommandArguments& arguments, NewArguments* parsed, QString* error)
{
    parsed->htmlTemplate = arguments.value("--template").value_or(QString());
    parsed->directoryTemplate = arguments.value("--directory-template").value_or(QString());
    parsed->output = arguments.value("--output").value_or(QString());
    parsed->articles = arguments.values("--articles");
    parsed->force = arguments.has("--force");
    parsed->starter = arguments.has("--starter");
    for (const QString& operand : arguments.operands) {
        // Once the project is named, every further operand goes to the settings, even one that
        // does not look like an assignment, and is left for parseAssignments() to judge.
        // Assignments may also stand before the project.
        if (parsed->project.isEmpty() && !looksLikeAssignment(operand)) {
            parsed->project = operand;
        } else {
            parsed->settings.append(operand);
        }
    }
    if (parsed->project.isEmpty()) {
        *error = QStringLiteral("no project file named");
        return false;
    }
    return true;
}

// A path option as the window's choosers store it: the full path. A file that is not there yet is
// taken (the templates may come later) with a note.
QString pathSetting(const QString& given)
{
    const QString path = CommandSupport::absolutePath(given);
    if (!QFileInfo::exists(path)) {
        Terminal::print(stderr, QStringLiteral("quorvel new: note: ") + path + QStringLiteral(" does not exist yet\n"));
    }
    return path;
}

// Writes the project over an existing file in one step: saved into a new file beside it first, so the
// result is exactly what the window writes for a new project, then put in place atomically.
bool replaceProject(Project& project, const QString& path)
{
    // The scratch folder is made in the target's own folder and is removed with its contents when
    // this object goes out of scope, on failure as well.
    QTemporaryDir scratch(QFileInfo(path).absolutePath() + QStringLiteral("/.quorvel-new-XXXXXX"));
    if (!scratch.isValid()) {
        CommandSupport::fail(newCommandName,
                             path + QStringLiteral(": cannot write beside it: ") + scratch.errorString());
        return false;
    }
    const QString fresh = scratch.filePath(QFileInfo(path).fileName());
    if (!CommandSupport::saveProject(project, fresh)) {
        return false;
    }
    QByteArray bytes;
    QString error;
    // A failed read ends the condition before writeBytes() runs, so the existing file is not
    // touched then.
    if (!TextFile::readBytes(fresh, &bytes, &error) ||
        !TextFile::writeBytes(path, bytes, &error, TextFile::WriteMode::Atomic)) {
        CommandSupport::fail(newCommandName, error);
        return false;
    }
    // The save above was given the scratch path, so the project is pointed at its real file.
    project.ProjectPath = path;
    return true;
}

} // namespace

int runNewCommand(const CommandArguments& arguments)
{
    NewArguments parsed;
    QString error;
    if (!parseNewArguments(arguments, &parsed, &error)) {
        return CommandSupport::fail(newCommandName, error, 2,
                                    commandUsage(*findNamedCommand(QLatin1String(newCommandName))));
    }
    QString path = CommandSupport::absolutePath(parsed.project);
    // "site" becomes "site.prj", while "site.v2" already has a suffix and stays. This comes before
    // the checks below, so they look at the final name.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".prj");
    }
    const QFileInfo target(path);
    if (target.isDir()) {
        return CommandSupport::fail(newCommandName, path + QStringLiteral(": a folder of that name is there"));
    }
    // The folder test above comes first because --force replaces a file but never a folder.
    if (target.exists() && !parsed.force) {
        return CommandSupport::fail(
            newCommandName, path + QStringLiteral(" already exists; nothing was changed (--force replaces it)"));
    }

    QList<SettingAssignment> assignments;
    QString errors;
    if (!parseAssignments(parsed.settings, &assignments, &errors)) {
        Terminal::print(stderr, QStringLiteral("quorvel new: nothing was written:\n") + errors);
        return 2;
    }
    // Passwords are asked for only after all settings have parsed, so nobody types one for a
    // command that a misspelt setting would stop.
    if (!readAssignedPasswords(assignments, &error)) {
        return CommandSupport::fail(newCommandName, error);
    }
    QStringList articles;
    if (!collectArticleFiles(parsed.articles, &articles, &error)) {
        return CommandSupport::fail(newCommandName, error + QStringLiteral("; nothing was written"));
    }

    Project project;
    // The defaults must come first, since the options and settings below write over them.
    project.resetToNew();
    if (!parsed.htmlTemplate.isEmpty()) {
        project.settings.HTMLTemplate = pathSetting(parsed.htmlTemplate);
    }
    if (!parsed.directoryTemplate.isEmpty()) {
        project.settings.DirectoryTemplate = pathSetting(parsed.directoryTemplate);
    }
    if (!parsed.output.isEmpty()) {
        // No note is printed for an output folder that does not exist, unlike for the templates.
        project.settings.TargetDirectory = CommandSupport::absolutePath(parsed.output);
    }
    // Applied after the path options, so a setting for the same field wins over --template,
    // --directory-template or --output.
    for (const SettingAssignment& a : std::as_const(assignments)) {
        applyAssignment(a, project);
    }
    const AddedArticles added = addArticleFiles(project, articles);

    StarterFiles starter;
    if (parsed.starter) {
        // Copied before the project is saved, so a failed copy leaves no project pointing at
        // templates that are not there.
        if (!copyStarterTemplates(QFileInfo(path).absolutePath(), parsed.force, &starter, &error)) {
            return CommandSupport::fail(newCommandName, error + QStringLiteral("; nothing was written"));
        }
        // The starter fills only fields that are still empty: a template named by an option or a
        // setting is kept, and the starter's copy lies unused beside it.
        if (project.settings.HTMLTemplate.isEmpty()) {
            project.settings.HTMLTemplate = starter.articleTemplate;
        }
        if (project.settings.DirectoryTemplate.isEmpty()) {
            project.settings.DirectoryTemplate = starter.directoryTemplate;
        }
        if (project.settings.LinkToAD.isEmpty()) {
            project.settings.LinkToAD = starter.linkedPage;
        }
    }
    // The warnings wait until the starter step is past, so a run stopped before this point does
    // not print them.
    for (const SettingAssignment& a : std::as_const(assignments)) {
        if (!a.warning.isEmpty()) {
            Terminal::print(stderr, QStringLiteral("quorvel new: note: ") + a.warning + u'\n');
        }
    }

    // An existing target gets this far only with --force and takes the replacing route; a new one
    // is saved directly.
    const bool saved = target.exists() ? replaceProject(project, path) : CommandSupport::saveProject(project, path);
    if (!saved) {
        return 1;
    }
    // The number is what addArticleFiles() reports as added, not how many files were collected.
    Terminal::print(stdout, QStringLiteral("Created %1 with %2 article(s).\n")
                                .arg(CommandSupport::forTerminal(path))
                                .arg(added.added.size()));
    if (parsed.starter) {
        Terminal::print(stdout, QStringLiteral("The starter templates are in %1: edit them to make the site yours.\n")
                                    .arg(CommandSupport::forTerminal(starter.folder)));
    }
    return 0;
}
