#pragma once

#include <QString>

// Removes the lock file at path when no process holds it: QLockFile keeps an flock on the file it
// holds on Unix systems, and on Windows a held file cannot be removed. True when it was removed.
bool RemoveUnheldLockFile(const QString& path);
