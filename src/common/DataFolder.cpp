#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>

QString dataFolder()
{
    const QString home = qEnvironmentVariable("QUORVEL_HOME");
    if (!home.isEmpty()) {
        return QDir::cleanPath(QDir(home).absolutePath());
    }
    return QCoreApplication::applicationDirPath();
}

QString dataFilePath(const QString& fileName)
{
    return QDir(dataFolder()).filePath(fileName);
}
