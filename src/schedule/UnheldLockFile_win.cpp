#include "UnheldLockFile.h"

#include <QFile>

bool RemoveUnheldLockFile(const QString& path)
{
    return QFile::remove(path); // refused while another process holds it open
}

bool MarkLockFileProgress(const QString& path)
{
    (void)path;
    return false;
}

bool LockFilesShowProgress()
{
    return false;
}
