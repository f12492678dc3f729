#pragma once

#include <QString>

// Removes the lock file at path when no process holds it: QLockFile keeps an flock on the file it
// holds on Unix systems, and on Windows a held file cannot be removed. True when it was removed.
bool RemoveUnheldLockFile(const QString& path);

// Sets the held lock file's modification time to now: the mark of a run that is still making
// progress, which a copy waiting for the lock reads. False where the platform keeps no such mark (on
// Windows a held lock file cannot be opened by its holder a second time).
bool MarkLockFileProgress(const QString& path);
// Whether MarkLockFileProgress keeps its mark on this platform.
bool LockFilesShowProgress();
