#pragma once

#include "ContinuationState.h"
#include "ProjectSettings.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

// The one project the program works on: its settings, lists and continuation state, the flags about
// the project as a whole, and the values one build leaves for the next step. The window mirrors this
// object and writes every edit back at once, so every part of the program sees what the window shows.
class Project
{
public:
    ProjectSettings settings;
    ContinuationState continuation;
    QStringList FilesListBox;  // article files, full paths, in build order
    QStringList FilesToUpdate; // site pages whose LATEST block is refreshed

    bool Unchanged = false; // no edit since the last save or load
    bool Untitled = true;   // the project has no file yet
    QString ProjectPath;
    bool AutoRun = false; // a scheduled run is at work: no dialogs

    QString ADPage; // the directory page the next build starts with; see UpdateADPage

    // Left by the last build (never saved).
    QByteArray LatestPageName;
    QByteArray LatestHeadline;
    QByteArray LatestParagraph;
    QByteArrayList FirstHeadlines;
    QStringList AutoDirectoryPagePaths;

    // "Quorvel - Untitled", or "Quorvel - " and the project file name less its last four characters.
    QString windowTitle() const;

    // Back to a new, untitled project with every default (the "Start building a new project" button).
    void resetToNew();

    // Recomputes ADPage from the directory name, StartIndex, TargetDirectory, FileExtension and the
    // continuation state.
    void UpdateADPage();

    // Enabling rules shared by the window and the Summary's grey rows.
    bool autoIncreaseEnabled() const { return settings.chkPrefix; }
    bool directorySettingsEnabled() const { return !settings.chkNoArticles; }
    bool startIndexEnabled() const { return !settings.chkNoArticles && !continuation.AddToLast; }
    bool proxySettingsEnabled() const { return settings.FTPUseProxy; }
    bool uploadFrequencyEnabled() const { return settings.chkEnableSchedule; }
};
