/*
 * Turns the TargetDirectory text into the folder the pages go to, with a warning when that is not
 * the folder as typed. Both folder functions decide by hasFolderPart, so they name the same folder
 * unless making it fails. isSiteFileName stands apart and compares names only.
 */
#include "OutputFolder.h"

#include "Disk.h"
#include "TextHelpers.h"

#include <QDir>

#include <algorithm>

namespace {

// The text has a folder part: something up to and including its last separator (or, on Windows, a
// drive colon).
bool hasFolderPart(const QString& path)
{
    // One separator anywhere is enough: "out" has no folder part, "out/" and "./out" have one.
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

OutputFolder resolveOutputFolder(const QString& targetDirectory, const QString& programFolder, bool make)
{
    const QString p = TextHelpers::WithTrailingSeparator(programFolder);
    Disk& disk = Disk::current();
    // An empty text has no folder part either, so beside is then the program's folder itself.
    if (!hasFolderPart(targetDirectory)) {
        const QString beside = p + targetDirectory;
        if (make && !disk.makeFolder(beside)) {
            return {p, QStringLiteral("The output folder %1 could not be made: the pages go into the program's data "
                                      "folder, %2")
                           .arg(QDir::toNativeSeparators(beside), QDir::toNativeSeparators(p))};
        }
        return {beside, QStringLiteral("The output folder \"%1\" is no path: the pages go into the folder of that "
                                       "name in the program's data folder, %2")
                            .arg(targetDirectory, QDir::toNativeSeparators(beside))};
    }
    // Without make the disk is not touched, so the path returned may not exist.
    if (!make || disk.makeFolder(targetDirectory)) {
        return {targetDirectory, {}};
    }
    return {p, QStringLiteral("The output folder %1 could not be made: the pages go into the program's data "
                              "folder, %2")
                   .arg(QDir::toNativeSeparators(targetDirectory), QDir::toNativeSeparators(p))};
}

bool isSiteFileName(const QString& name)
{
    if (name == u"feed.xml" || name == u"robots.txt" || name == u"sitemap.xml") {
        return true;
    }
    // "sitemap-" and ".xml" take 12 characters, so a longer name has something between them:
    // "sitemap-2.xml" passes, "sitemap-.xml" does not. Without the size test the latter would
    // pass, as all_of is true for an empty range.
    return name.size() > 12 && name.startsWith(u"sitemap-") && name.endsWith(u".xml") &&
           std::all_of(name.begin() + 8, name.end() - 4, [](QChar c) { return c >= u'0' && c <= u'9'; });
}
