/*
 * Finds the template files installed with the program and copies them into a project's "templates"
 * folder. copyStarterTemplates works in two passes: the first reads every source and checks every
 * target, the second writes. The bytes read in the first pass are held in memory, so both passes
 * deal with the same contents.
 */
#include "StarterTemplates.h"

#include "TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const char* const starterNames[] = {"article.html", "directory.html", "index.html"};

} // namespace

QString starterTemplatesFolder()
{
    // Relative to the program only (as its window module is found): bin/../share/quorvel/templates when
    // installed, src/app/../share/quorvel/templates in a build folder.
    const QString folder =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorvel/templates"));
    // article.html stands for the whole set; if another template is missing, that shows only when
    // copyStarterTemplates reads it.
    return QFileInfo(folder + QStringLiteral("/article.html")).isFile() ? folder : QString();
}

bool copyStarterTemplates(const QString& projectFolder, bool replace, StarterFiles* files, QString* error)
{
    const QString from = starterTemplatesFolder();
    if (from.isEmpty()) {
        *error = QStringLiteral("the starter templates are missing: no share/quorvel/templates beside ") +
                 QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
        return false;
    }
    const QString to = QDir(projectFolder).filePath(QStringLiteral("templates"));
    if (!QDir().mkpath(to)) {
        *error = QDir::toNativeSeparators(to) + QStringLiteral(": the folder cannot be made");
        return false;
    }
    // Filled in the order of starterNames, because the write loop pairs the two by index.
    QList<QByteArray> contents;
    for (const char* name : starterNames) {
        QByteArray bytes;
        if (!TextFile::readBytes(QDir(from).filePath(QLatin1String(name)), &bytes, error)) {
            return false;
        }
        const QString target = QDir(to).filePath(QLatin1String(name));
        QByteArray existing;
        // An identical file passes, so repeating the copy succeeds. One that cannot be read is
        // refused like one that differs, and the message below replaces the read error.
        if (!replace && QFileInfo::exists(target) &&
            (!TextFile::readBytes(target, &existing, error) || existing != bytes)) {
            *error = QDir::toNativeSeparators(target) + QStringLiteral(" already exists (--force replaces it)");
            return false;
        }
        contents.append(bytes);
    }
    // Written only once every one is known to go in, so a refusal leaves the folder as it was.
    for (qsizetype i = 0; i < contents.size(); ++i) {
        const QString target = QDir(to).filePath(QLatin1String(starterNames[i]));
        // Atomic for each file, not for the set: if the second write fails, the first file stays
        // written.
        if (!TextFile::writeBytes(target, contents[i], error, TextFile::WriteMode::Atomic)) {
            return false;
        }
    }
    files->folder = QDir::toNativeSeparators(to);
    files->articleTemplate = QDir::toNativeSeparators(QDir(to).filePath(QStringLiteral("article.html")));
    files->directoryTemplate = QDir::toNativeSeparators(QDir(to).filePath(QStringLiteral("directory.html")));
    files->linkedPage = QDir::toNativeSeparators(QDir(to).filePath(QStringLiteral("index.html")));
    return true;
}
