/*
 * Works out what follows from the project's state: the window title, a fresh start, and the path
 * of the directory page the next build begins with.
 */
#include "Project.h"

#include "DirectoryNaming.h"
#include "TextHelpers.h"

int ProjectSettings::clampNrArticles(int value)
{
    return value < MinNrArticles ? MinNrArticles : (value > MaxNrArticles ? MaxNrArticles : value);
}

QString Project::windowTitle() const
{
    if (Untitled) {
        return QStringLiteral("Quorvel - Untitled");
    }
    // "site.prj" gives "Quorvel - site"; qMin keeps a name shorter than four characters from being
    // cut by more than it has.
    return QStringLiteral("Quorvel - ") + TextHelpers::fileNameOf(ProjectPath)
                                              .chopped(qMin<qsizetype>(4, TextHelpers::fileNameOf(ProjectPath).size()));
}

void Project::resetToNew()
{
    continuation = ContinuationState{};
    FilesToUpdate.clear();
    FilesListBox.clear();
    settings = ProjectSettings{};
    Untitled = true;
    Unchanged = false;
    ProjectPath.clear();
    // Comes last, as it reads the settings and continuation just reset.
    UpdateADPage();
}

void Project::UpdateADPage()
{
    QString name = DirectoryNameFromSetting(settings.ArticleDirectoryName);
    int number = settings.StartIndex;
    if (continuation.AddToLast) {
        number = continuation.LIndex;
        if (!continuation.LHeadline.isEmpty()) {
            name = continuation.LHeadline;
        }
    }
    ADPage = TextHelpers::WithTrailingSeparator(settings.TargetDirectory) +
             DirectoryPageFileName(name, number, settings.FileExtension);
}
