/*
 * Carries out the add and remove commands, which edit the path lists stored in a project file.
 * Both take the project file as first operand and the entries after it, load the project, change
 * it in memory, save it and only then print what changed. With --latest they work on FilesToUpdate
 * instead of the article list. An argument that is refused ends the command before the save, so
 * one bad argument leaves the project file as it was.
 */
#include "ArticleFiles.h"
#include "CommandHelp.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "KeptPath.h"
#include "Terminal.h"
#include "TextHelpers.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

// Each path goes on its own indented line ending in a line break, so callers can append more text
// directly. An empty list gives empty text.
QString listed(const QStringList& paths)
{
    QString text;
    for (const QString& path : paths) {
        text += QStringLiteral("  ") + CommandSupport::forTerminal(path) + u'\n';
    }
    return text;
}

// The positions of the listed articles that the argument names: its full path, or else its file name.
// False with a message when it names none, or a file name that belongs to two different paths.
bool matchListed(const QStringList& list, const QString& argument, QList<qsizetype>* positions, QString* error,
                 const QString& listName)
{
    const QString path = CommandSupport::absolutePath(argument);
    QList<qsizetype> byPath;
    // The search goes on after a hit because a path may be listed more than once, and naming it
    // selects every occurrence.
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
        // The argument is compared as typed here, since its absolute form would carry a folder and
        // not match a bare file name.
        if (sameArticlePath(TextHelpers::fileNameOf(list[i]), argument)) {
            byName.append(i);
            // Only different paths make a name ambiguous. With /a/x.txt listed twice, x.txt gives
            // two positions but one path and is accepted; with /b/x.txt listed as well there are
            // two paths, and it is refused.
            if (!paths.contains(list[i])) {
                paths.append(list[i]);
            }
        }
    }
    if (paths.size() > 1) {
        *error = CommandSupport::forTerminal(argument) +
                 QStringLiteral(" is the name of more than one listed article; give its path:\n") + listed(paths);
        return false;
    }
    if (paths.isEmpty()) {
        *error = CommandSupport::forTerminal(argument) + QStringLiteral(": not in the ") + listName + u'\n';
        return false;
    }
    positions->append(byName);
    return true;
}

// add --latest: pages whose LATEST block a scheduled run refreshes, checked as the window's "Add More
// Files" checks them; a page may be listed twice, as there.
bool addLatestPages(Project& project, const QStringList& given, QStringList* added, QString* error)
{
    for (const QString& page : given) {
        const QString path = CommandSupport::absolutePath(page);
        const QFileInfo info(path);
        if (!info.isFile()) {
            *error = CommandSupport::forTerminal(page) +
                     (info.isDir() ? QStringLiteral(" is a folder, not a page") : QStringLiteral(": no such page"));
            return false;
        }
        QString refusal;
        if (!canKeepPathInProject(path, &refusal)) {
            *error = refusal;
            return false;
        }
        added->append(path);
    }
    // The project is touched only after every page has passed, so a refusal halfway leaves its
    // list unchanged although added already holds the earlier pages.
    project.FilesToUpdate.append(*added);
    return true;
}

} // namespace

int runAddCommand(const CommandArguments& arguments)
{
    const QStringList& operands = arguments.operands;
    const bool latest = arguments.has("--latest");
    // Two operands are the minimum: the project file and one path. The usage text comes from
    // dereferencing the lookup, so "add" must remain a name that findNamedCommand knows.
    if (operands.size() < 2) {
        return CommandSupport::fail("add", QStringLiteral("name a project file and at least one PATH"), 2,
                                    commandUsage(*findNamedCommand(QStringLiteral("add"))));
    }
    Project project;
    QString path;
    if (!CommandSupport::loadExistingProject("add", operands.first(), &project, &path)) {
        return 1;
    }
    QString error;
    if (latest) {
        QStringList pages;
        if (!addLatestPages(project, operands.mid(1), &pages, &error)) {
            return CommandSupport::fail("add", error + QStringLiteral("; nothing was added to ") +
                                                   CommandSupport::forTerminal(path));
        }
        if (!CommandSupport::saveProject(project, path)) {
            return 1;
        }
        Terminal::print(stdout, QStringLiteral("Added %1 page(s) to the pages whose LATEST block is refreshed (%2):\n")
                                        .arg(pages.size())
                                        .arg(CommandSupport::forTerminal(path)) +
                                    listed(pages));
        return 0;
    }
    QStringList files;
    if (!collectArticleFiles(operands.mid(1), &files, &error)) {
        return CommandSupport::fail("add", CommandSupport::forTerminal(error) +
                                               QStringLiteral("; nothing was added to ") +
                                               CommandSupport::forTerminal(path));
    }
    const AddedArticles result = addArticleFiles(project, files);
    // When nothing was added the project file is not rewritten, and the command still succeeds
    // with a report of what was skipped.
    if (!result.added.isEmpty() && !CommandSupport::saveProject(project, path)) {
        return 1;
    }
    QString report =
        QStringLiteral("Added %1 article(s) to %2").arg(result.added.size()).arg(CommandSupport::forTerminal(path));
    report += result.added.isEmpty() ? QStringLiteral(".\n") : QStringLiteral(":\n") + listed(result.added);
    if (!result.alreadyListed.isEmpty()) {
        report += QStringLiteral("Already listed, skipped:\n") + listed(result.alreadyListed);
    }
    Terminal::print(stdout, report);
    return 0;
}

int runRemoveCommand(const CommandArguments& arguments)
{
    const QStringList& operands = arguments.operands;
    const bool latest = arguments.has("--latest");
    if (operands.size() < 2) {
        return CommandSupport::fail("remove", QStringLiteral("name a project file and at least one entry"), 2,
                                    commandUsage(*findNamedCommand(QStringLiteral("remove"))));
    }
    Project project;
    QString path;
    if (!CommandSupport::loadExistingProject("remove", operands.first(), &project, &path)) {
        return 1;
    }
    // A reference, not a copy: taking entries out below edits the project that is then saved.
    QStringList& list = latest ? project.FilesToUpdate : project.FilesListBox;
    QList<qsizetype> positions;
    QString errors;
    // All arguments are matched before anything is removed, and their errors are collected so that
    // one run reports every wrong name.
    for (const QString& argument : operands.mid(1)) {
        QString error;
        if (!matchListed(list, argument, &positions, &error,
                         latest ? QStringLiteral("pages to refresh (FilesToUpdate)")
                                : QStringLiteral("article list"))) {
            errors += error;
        }
    }
    if (!errors.isEmpty()) {
        Terminal::print(stderr, QStringLiteral("quorvel remove: nothing was removed from ") +
                                    CommandSupport::forTerminal(path) + QStringLiteral(":\n") + errors);
        return 1;
    }
    // Two arguments can select the same entry, for example by path and by file name. Without
    // dropping the repeat, the second removal would take whichever entry had moved into that
    // position. std::unique drops only neighbouring repeats, so the sort must come first.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    QStringList removed;
    // Removal runs from the highest position down so that the lower ones stay valid, and
    // prepending restores list order in the report. Positions 3, 1, 3 become 1, 3; entry 3 is
    // taken first, then entry 1, and the report shows 1 before 3.
    for (auto it = positions.crbegin(); it != positions.crend(); ++it) {
        removed.prepend(list.takeAt(*it));
    }
    if (!CommandSupport::saveProject(project, path)) {
        return 1;
    }
    Terminal::print(stdout, QStringLiteral("Removed %1 %2 from %3:\n")
                                    .arg(removed.size())
                                    .arg(latest ? QStringLiteral("page(s) to refresh") : QStringLiteral("article(s)"))
                                    .arg(CommandSupport::forTerminal(path)) +
                                listed(removed));
    return 0;
}
