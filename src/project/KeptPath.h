#pragma once

#include <QString>

// Whether a file path can be kept in the project file as it is. The file's lines end at CR and LF,
// so a path holding either could only be written changed (and would then name another file): such
// a path is refused where it enters the project (adding articles or site pages), and a project that
// holds one is not saved. False with a message that names the path, its line breaks shown as "\r"
// and "\n".
[[nodiscard]] bool canKeepPathInProject(const QString& path, QString* message);
