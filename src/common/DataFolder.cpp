#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString userDataFolder()
{
    // The generic location with a fixed name, not AppDataLocation: that one depends on the application
    // and organisation names, which differ between the window and the command line, and the scheduled
    // run must find the Schedule.ini the window wrote.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quorvel");
}

QString dataFolder()
{
    const QString home = qEnvironmentVariable("QUORVEL_HOME");
    if (!home.isEmpty()) {
        return QDir::cleanPath(QDir(home).absolutePath());
    }
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo(programFolder).isWritable()) {
        return programFolder;
    }
    // An installed program (in /usr/bin, say) cannot keep its files beside itself.
    const QString folder = userDataFolder();
    QDir().mkpath(folder);
    return folder;
}

QString dataFilePath(const QString& fileName)
{
    return QDir(dataFolder()).filePath(fileName);
}
