/*
 * Turns command-line arguments into article paths and puts them into a project's list.
 * collectArticleFiles checks each argument, expands it through filesOf to a file, a folder's
 * articles or a pattern's matches, and checks the resulting paths again; addArticleFiles then
 * appends those the project does not list yet. Collecting does not touch the project, so a bad
 * argument can be reported first. Sorting applies within one folder or pattern, while the
 * arguments keep their own order.
 */
#include "ArticleFiles.h"

#include "CommandSupport.h"
#include "KeptPath.h"
#include "TextHelpers.h"
#include "WordDocument.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The window's file list (a QFileSystemModel sorted by name) compares names with this collator: by the
// locale's rules, case-blind, numbers by value where the locale's collation supports it.
void sortAsFileList(QFileInfoList& entries)
{
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that compare equal, such as "A.txt" beside "a.txt", keep the order the folder listing
    // gave them.
    std::stable_sort(entries.begin(), entries.end(), [&collator](const QFileInfo& a, const QFileInfo& b) {
        return collator.compare(a.fileName(), b.fileName()) < 0;
    });
}

// Text and Markdown articles and the word-processor documents a build converts.
bool isArticleName(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix();
    return TextHelpers::equalsCaseBlind(suffix, QStringLiteral("txt")) ||
           TextHelpers::equalsCaseBlind(suffix, QStringLiteral("md")) || isWordDocument(name);
}

bool isPattern(const QString& text)
{
    return text.contains(u'*') || text.contains(u'?') || text.contains(u'[');
}

QStringList absolutePaths(const QFileInfoList& entries)
{
    QStringList paths;
    for (const QFileInfo& entry : entries) {
        paths.append(CommandSupport::absolutePath(entry.filePath()));
    }
    return paths;
}

// The files that one argument names; false with a message when it names none.
bool filesOf(const QString& argument, QStringList* files, QString* error)
{
    const QFileInfo info(argument);
    // An existing file is tried first, so a real name with "[" in it is taken literally, and a
    // file named outright is accepted whatever its suffix.
    if (info.isFile()) {
        files->append(CommandSupport::absolutePath(argument));
        return true;
    }
    if (info.isDir()) {
        QFileInfoList entries;
        for (const QFileInfo& entry :
             QDir(argument).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort)) {
            if (isArticleName(entry.fileName())) {
                entries.append(entry);
            }
        }
        if (entries.isEmpty()) {
            *error = argument + QStringLiteral(": the folder holds no .txt, .md or .doc file");
            return false;
        }
        sortAsFileList(entries);
        files->append(absolutePaths(entries));
        return true;
    }
    if (isPattern(info.fileName()) && !isPattern(info.path())) {
        QFileInfoList entries =
            QDir(info.path())
                .entryInfoList({info.fileName()},
                               QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::CaseSensitive, QDir::NoSort);
        if (entries.isEmpty()) {
            *error = argument + QStringLiteral(": no file matches this pattern");
            return false;
        }
        sortAsFileList(entries);
        files->append(absolutePaths(entries));
        return true;
    }
    *error = argument + (info.exists() ? QStringLiteral(": not a file or folder") : QStringLiteral(": no such file"));
    return false;
}

} // namespace

bool collectArticleFiles(const QStringList& arguments, QStringList* files, QString* error)
{
    for (const QString& argument : arguments) {
        if (!canKeepPathInProject(argument, error)) {
            return false;
        }
        if (!filesOf(argument, files, error)) {
            return false;
        }
    }
    // The first check saw only what was typed; a folder or pattern brings in further names. A
    // failure here or above leaves the paths found so far in *files, so use them only after true.
    for (const QString& file : std::as_const(*files)) {
        if (!canKeepPathInProject(file, error)) {
            return false;
        }
    }
    return true;
}

bool sameArticlePath(const QString& a, const QString& b)
{
    return TextHelpers::pathsEqual(a, b);
}

AddedArticles addArticleFiles(Project& project, const QStringList& files)
{
    AddedArticles result;
    for (const QString& file : files) {
        const auto same = [&file](const QString& listed) { return sameArticlePath(listed, file); };
        // The list grows inside the loop, so an unlisted path given twice lands once in added and
        // once in alreadyListed.
        if (std::any_of(project.FilesListBox.cbegin(), project.FilesListBox.cend(), same)) {
            result.alreadyListed.append(file);
            continue;
        }
        project.FilesListBox.append(file);
        result.added.append(file);
    }
    return result;
}
