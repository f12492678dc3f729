#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

QString userDataFolder()
{
    // The generic location with a fixed name, not AppDataLocation: that one depends on the application
    // and organisation names, which differ between the window and the command line, and the scheduled
    // run must find the Schedule.ini the window wrote.
#ifdef Q_OS_WIN
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quorvel");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quorvel");
#endif
}

namespace {

// Whether the program may make files in folder. On Windows by trying: Qt tells a folder's write
// permission there only from its read-only attribute, and Program Files has none.
bool mayWriteIn(const QString& folder)
{
#ifdef Q_OS_WIN
    QTemporaryFile probe(folder + QStringLiteral("/quorvel-write-check-XXXXXX"));
    return probe.open();
#else
    return QFileInfo(folder).isWritable();
#endif
}

} // namespace

bool isSystemProgramFolder(const QString& folder)
{
#ifdef Q_OS_WIN
    // Program Files: a program run there with administrator rights may write beside itself and, run
    // without, may not; the window, "/auto" and the scheduled task must find the same files either way.
    const QString path = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    for (const char* variable : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
        const QString system = QDir::cleanPath(QDir::fromNativeSeparators(qEnvironmentVariable(variable)));
        if (!system.isEmpty() && system != QLatin1String(".") &&
            (path.compare(system, Qt::CaseInsensitive) == 0 || path.startsWith(system + u'/', Qt::CaseInsensitive))) {
            return true;
        }
    }
    return false;
#else
    const QString path = QDir::cleanPath(folder);
    for (const QLatin1String system : {QLatin1String("/usr"), QLatin1String("/bin"), QLatin1String("/sbin")}) {
        if (path == system || path.startsWith(system + u'/')) {
            return true;
        }
    }
    return false;
#endif
}

QString dataFolder()
{
    const QString home = qEnvironmentVariable("QUORVEL_HOME");
    if (!home.isEmpty()) {
        return QDir::cleanPath(QDir(home).absolutePath());
    }
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (mayWriteIn(programFolder) && !isSystemProgramFolder(programFolder)) {
        return programFolder;
    }
    // An installed program keeps no files beside itself in /usr/bin, not even when root runs it.
    const QString folder = userDataFolder();
    QDir().mkpath(folder);
    return folder;
}

QString dataFilePath(const QString& fileName)
{
    return QDir(dataFolder()).filePath(fileName);
}
