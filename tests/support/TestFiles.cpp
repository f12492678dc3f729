/*
 * Puts test input on disk and reads results back; the larger helpers are built from writeFile and
 * readFile. A failed write ends the program through qFatal, while a failed read gives empty bytes,
 * so a caller notices a missing file only by checking the contents.
 */
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
    }
}

void writeExecutable(const QString& path, const QByteArray& script)
{
    writeFile(path, script);
    if (!QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner)) {
        qFatal("cannot make %s executable", qUtf8Printable(path));
    }
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QSet<QString> fileNames(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files);
    return QSet<QString>(names.begin(), names.end());
}

QByteArray utf16le(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        // Low byte first: U+20AC goes out as AC 20. A character above U+FFFF is written as its two
        // surrogates.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QString copyDemoProject(const QString& folder, const QString& site)
{
    const QString demo = QStringLiteral(QUORVEL_SOURCE_DIR "/examples/demo");
    QDirIterator files(demo, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        // The cut leaves the leading slash, so demo/a/b.txt lands at folder/a/b.txt.
        writeFile(folder + source.sliced(demo.size()), readFile(source));
    }
    QByteArray project = readFile(demo + QStringLiteral("/demo.prj.in"));
    // Filled in here because the loop copied demo.prj.in with its placeholders still in it.
    project.replace("@DEMO_DIR@", folder.toLocal8Bit()).replace("@SITE_DIR@", site.toLocal8Bit());
    const QString projectPath = folder + QStringLiteral("/demo.prj");
    writeFile(projectPath, project);
    return projectPath;
}
