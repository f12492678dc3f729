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
