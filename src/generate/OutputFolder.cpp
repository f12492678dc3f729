#include "OutputFolder.h"

#include "Disk.h"
#include "TextHelpers.h"

namespace {

// The text has a folder part: something up to and including its last separator (or, on Windows, a
// drive colon).
bool hasFolderPart(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (TextHelpers::isLocalSeparator(path[i])) {
            return true;
        }
#ifdef Q_OS_WIN
        if (path[i] == u':') {
            return true;
        }
#endif
    }
    return false;
}

} // namespace

QString wantedOutputFolder(const QString& targetDirectory, const QString& programFolder)
{
    return hasFolderPart(targetDirectory) ? targetDirectory
                                          : TextHelpers::WithTrailingSeparator(programFolder) + targetDirectory;
}

QString resolveOutputFolder(const QString& targetDirectory, const QString& programFolder)
{
    const QString wanted = wantedOutputFolder(targetDirectory, programFolder);
    return Disk::current().makeFolder(wanted) ? wanted : TextHelpers::WithTrailingSeparator(programFolder);
}
