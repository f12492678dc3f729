/*
 * Refuses a path that contains CR or LF, and leaves *message untouched when the path passes.
 */
#include "KeptPath.h"

bool canKeepPathInProject(const QString& path, QString* message)
{
    if (!path.contains(u'\r') && !path.contains(u'\n')) {
        return true;
    }
    if (message) {
        QString shown = path;
        // Each break becomes two visible characters, so the message itself stays on one line.
        shown.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
        *message = QStringLiteral("The file name \"") + shown +
                   QStringLiteral("\" holds a line break, which a project file cannot keep. Rename the file "
                                  "without the line break and add it again.");
    }
    return false;
}
