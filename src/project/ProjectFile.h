#pragma once

#include "MessageHost.h"
#include "Project.h"

#include <QString>

// The project file (".prj"): INI text with the sections ProjectSpecific, LATEST, Headlines,
// DirectoryPages (only while it has entries), Files and FTPSpecific.

// Saves the project to path, editing an existing file in place, and tells the host ("Project Saved",
// or a "Warning" that names the file and the cause). A project that lists a path holding a line break
// (canKeepPathInProject) is not saved: the warning names the path and nothing changes. Returns true
// when the file holds the project.
bool SaveProject(Project& project, const QString& path, MessageHost& host);

// Loads the project from path and tells the host ("Project Loaded" unless project.AutoRun). A missing
// file loads as an empty project; a file that exists but cannot be read leaves the project as it was
// and gives a "Warning" naming the file and the cause. Returns true when the project was replaced.
bool LoadProject(Project& project, const QString& path, MessageHost& host);

// Whether bytes read from a file are a project file's: text (no NUL byte) with a ProjectSpecific
// section. An empty file passes too: it holds nothing a save could lose. The commands refuse anything
// else before they write, so that a mistyped argument never turns an article or a page into a project.
bool isProjectFileContent(QByteArrayView bytes);
