#include "FileIdentity.h"

// Windows lets programs set every time a file keeps, so no look at a file can tell that it was not
// written since an earlier look: every file has to be read.
QByteArray fileIdentity(const QString&, FileNames, qint64, qint64, bool* plainFile)
{
    if (plainFile) {
        *plainFile = false; // not looked at
    }
    return {};
}

bool trustsFileTimes(const QString&)
{
    return false;
}

QByteArray runningProgramIdentity()
{
    return {};
}

// Times that programs can set back cannot tell a write: data read ahead is always read again.
QByteArray fileVersion(const QString&)
{
    return {};
}
