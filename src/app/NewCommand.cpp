#include "ArticleFiles.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "SettingAssignment.h"
#include "Terminal.h"
#include "TextFile.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char newCommandName[] = "new";

QString newUsage()
{
    return QStringLiteral(
        "Usage: quorvel new PROJECT.prj [--template FILE] [--directory-template FILE] [--output DIR]\n"
        "                   [--articles PATH...] [--force] [NAME=VALUE...] [PASSWORD-NAME...]\n");
}

QString newHelp()
{
    return newUsage() +
           QStringLiteral(
               "\nMakes a project file with every setting at the value of a new project in the window, then\n"
               "applies the options and NAME=VALUE settings (as \"quorvel set\" takes them). \".prj\" is added to a\n"
               "name without an extension. An existing file is left alone unless --force is given.\n"
               "\n"
               "  --template FILE            the template of the article pages (HTMLTemplate)\n"
               "  --directory-template FILE  the template of the article directory pages (ArticleTemplate)\n"
               "  --output DIR               the folder the site is built in (TargetDirectory)\n"
               "  --articles PATH...         article files, folders (their .txt, .md and .doc files) or patterns,\n"
               "                             up to the next option or setting, as \"quorvel add\" takes them\n"
               "  --force                    replace an existing project file\n"
               "\n"
               "Paths given to these options are stored as full paths. Exit codes: 0 made, 1 failed, 2 wrong usage.\n");
}

struct NewArguments
{
    QString project;
    QString htmlTemplate;
    QString directoryTemplate;
    QString output;
    QStringList articles;
    QStringList settings;
    bool force = false;
};

// The value of "--name VALUE" or "--name=VALUE" at arguments[*i]; false when it is another option.
bool optionValue(const QStringList& arguments, qsizetype* i, const QString& name, QString* value, bool* missing)
{
    const QString& argument = arguments[*i];
    if (argument.startsWith(name + u'=')) {
        *value = argument.mid(name.size() + 1);
        return true;
    }
    if (argument != name) {
        return false;
    }
    if (*i + 1 >= arguments.size()) {
        *missing = true;
        return true;
    }
    *value = arguments[++*i];
    return true;
}

// False on wrong usage, with the reason.
bool parseNewArguments(const QStringList& arguments, NewArguments* parsed, QString* error)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        bool missing = false;
        if (optionValue(arguments, &i, QStringLiteral("--template"), &parsed->htmlTemplate, &missing) ||
            optionValue(arguments, &i, QStringLiteral("--directory-template"), &parsed->directoryTemplate, &missing) ||
            optionValue(arguments, &i, QStringLiteral("--output"), &parsed->output, &missing)) {
            if (missing) {
                *error = argument + QStringLiteral(" needs a value");
                return false;
            }
        } else if (argument == QLatin1String("--force")) {
            parsed->force = true;
        } else if (argument == QLatin1String("--articles")) {
            while (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1String("--")) &&
                   !looksLikeAssignment(arguments[i + 1])) {
                parsed->articles.append(arguments[++i]);
            }
        } else if (argument.startsWith(u'-')) {
            *error = QStringLiteral("unknown option ") + argument;
            return false;
        } else if (parsed->project.isEmpty() && !looksLikeAssignment(argument)) {
            parsed->project = argument;
        } else {
            parsed->settings.append(argument);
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
    if (!TextFile::readBytes(fresh, &bytes, &error) ||
        !TextFile::writeBytes(path, bytes, &error, TextFile::WriteMode::Atomic)) {
        CommandSupport::fail(newCommandName, error);
        return false;
    }
    project.ProjectPath = path;
    return true;
}

} // namespace

int runNewCommand(const QStringList& arguments)
{
    if (CommandSupport::asksForHelp(arguments)) {
        return CommandSupport::printHelp(newHelp());
    }
    NewArguments parsed;
    QString error;
    if (!parseNewArguments(arguments, &parsed, &error)) {
        return CommandSupport::fail(newCommandName, error, 2, newUsage());
    }
    QString path = CommandSupport::absolutePath(parsed.project);
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".prj");
    }
    const QFileInfo target(path);
    if (target.isDir()) {
        return CommandSupport::fail(newCommandName, path + QStringLiteral(": a folder of that name is there"));
    }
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
    if (!readAssignedPasswords(assignments, &error)) {
        return CommandSupport::fail(newCommandName, error);
    }
    QStringList articles;
    if (!collectArticleFiles(parsed.articles, &articles, &error)) {
        return CommandSupport::fail(newCommandName, error + QStringLiteral("; nothing was written"));
    }

    Project project;
    project.resetToNew();
    if (!parsed.htmlTemplate.isEmpty()) {
        project.settings.HTMLTemplate = pathSetting(parsed.htmlTemplate);
    }
    if (!parsed.directoryTemplate.isEmpty()) {
        project.settings.DirectoryTemplate = pathSetting(parsed.directoryTemplate);
    }
    if (!parsed.output.isEmpty()) {
        project.settings.TargetDirectory = CommandSupport::absolutePath(parsed.output);
    }
    for (const SettingAssignment& a : std::as_const(assignments)) {
        applyAssignment(a, project);
    }
    const AddedArticles added = addArticleFiles(project, articles);

    const bool saved = target.exists() ? replaceProject(project, path) : CommandSupport::saveProject(project, path);
    if (!saved) {
        return 1;
    }
    Terminal::print(stdout, QStringLiteral("Created %1 with %2 article(s).\n").arg(path).arg(added.added.size()));
    return 0;
}
