#include "ArticleFiles.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "Terminal.h"
#include "TextHelpers.h"

#include <algorithm>
#include <cstdio>

namespace {

QString addUsage()
{
    return QStringLiteral("Usage: quorvel add PROJECT.prj PATH...\n");
}

QString addHelp()
{
    return addUsage() +
           QStringLiteral(
               "\nAppends article files to the end of the project's article list, which is the order of a build.\n"
               "PATH is a file; a folder, for its .txt, .md, .doc, .docx, .odt and .rtf files in the order of the\n"
               "window's file list (by name, any letter case); or a pattern such as \"articles/*.txt\" (quoted, or one "
               "the shell left as\n"
               "it was). Files already listed are skipped. When one PATH names no file, nothing\n"
               "is added. Paths are stored in full, as the window stores them.\n"
               "\nExit codes: 0 done, 1 failed (a PATH names nothing, or the project file could not be read or\n"
               "written), 2 wrong usage.\n");
}

QString removeUsage()
{
    return QStringLiteral("Usage: quorvel remove PROJECT.prj PATH-OR-NAME...\n");
}

QString removeHelp()
{
    return removeUsage() +
           QStringLiteral(
               "\nRemoves articles from the project's list, by path or by file name (\"quorvel show PROJECT.prj\n"
               "--files\" lists them). A file name that two listed paths share must be given as a path. When one\n"
               "argument matches nothing, nothing is removed. The files themselves stay where they are.\n"
               "\nExit codes: 0 done, 1 failed, 2 wrong usage.\n");
}

QString listed(const QStringList& paths)
{
    QString text;
    for (const QString& path : paths) {
        text += QStringLiteral("  ") + path + u'\n';
    }
    return text;
}

// The positions of the listed articles that the argument names: its full path, or else its file name.
// False with a message when it names none, or a file name that belongs to two different paths.
bool matchListed(const QStringList& list, const QString& argument, QList<qsizetype>* positions, QString* error)
{
    const QString path = CommandSupport::absolutePath(argument);
    QList<qsizetype> byPath;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (sameArticlePath(list[i], path)) {
            byPath.append(i);
        }
    }
    if (!byPath.isEmpty()) {
        positions->append(byPath);
        return true;
    }
    QList<qsizetype> byName;
    QStringList paths;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (sameArticlePath(TextHelpers::fileNameOf(list[i]), argument)) {
            byName.append(i);
            if (!paths.contains(list[i])) {
                paths.append(list[i]);
            }
        }
    }
    if (paths.size() > 1) {
        *error =
            argument + QStringLiteral(" is the name of more than one listed article; give its path:\n") + listed(paths);
        return false;
    }
    if (paths.isEmpty()) {
        *error = argument + QStringLiteral(": not in the article list\n");
        return false;
    }
    positions->append(byName);
    return true;
}

} // namespace

int runAddCommand(const QStringList& arguments)
{
    if (CommandSupport::asksForHelp(arguments)) {
        return CommandSupport::printHelp(addHelp());
    }
    if (arguments.size() < 2) {
        return CommandSupport::fail("add", QStringLiteral("name a project file and at least one PATH"), 2, addUsage());
    }
    Project project;
    QString path;
    if (!CommandSupport::loadExistingProject("add", arguments.first(), &project, &path)) {
        return 1;
    }
    QStringList files;
    QString error;
    if (!collectArticleFiles(arguments.mid(1), &files, &error)) {
        return CommandSupport::fail("add", error + QStringLiteral("; nothing was added to ") + path);
    }
    const AddedArticles result = addArticleFiles(project, files);
    if (!result.added.isEmpty() && !CommandSupport::saveProject(project, path)) {
        return 1;
    }
    QString report = QStringLiteral("Added %1 article(s) to %2").arg(result.added.size()).arg(path);
    report += result.added.isEmpty() ? QStringLiteral(".\n") : QStringLiteral(":\n") + listed(result.added);
    if (!result.alreadyListed.isEmpty()) {
        report += QStringLiteral("Already listed, skipped:\n") + listed(result.alreadyListed);
    }
    Terminal::print(stdout, report);
    return 0;
}

int runRemoveCommand(const QStringList& arguments)
{
    if (CommandSupport::asksForHelp(arguments)) {
        return CommandSupport::printHelp(removeHelp());
    }
    if (arguments.size() < 2) {
        return CommandSupport::fail("remove", QStringLiteral("name a project file and at least one article"), 2,
                                    removeUsage());
    }
    Project project;
    QString path;
    if (!CommandSupport::loadExistingProject("remove", arguments.first(), &project, &path)) {
        return 1;
    }
    QList<qsizetype> positions;
    QString errors;
    for (const QString& argument : arguments.mid(1)) {
        QString error;
        if (!matchListed(project.FilesListBox, argument, &positions, &error)) {
            errors += error;
        }
    }
    if (!errors.isEmpty()) {
        Terminal::print(stderr, QStringLiteral("quorvel remove: nothing was removed from ") + path +
                                    QStringLiteral(":\n") + errors);
        return 1;
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    QStringList removed;
    for (auto it = positions.crbegin(); it != positions.crend(); ++it) {
        removed.prepend(project.FilesListBox.takeAt(*it));
    }
    if (!CommandSupport::saveProject(project, path)) {
        return 1;
    }
    Terminal::print(stdout,
                    QStringLiteral("Removed %1 article(s) from %2:\n").arg(removed.size()).arg(path) + listed(removed));
    return 0;
}
