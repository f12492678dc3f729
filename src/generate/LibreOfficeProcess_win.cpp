#include "LibreOfficeProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <windows.h>

namespace LibreOfficeProcess {

QString defaultProgram()
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!onPath.isEmpty()) {
        return onPath;
    }
    for (const char* folder : {"ProgramFiles", "ProgramW6432", "ProgramFiles(x86)"}) {
        const QString root = qEnvironmentVariable(folder);
        const QString candidate = root + QStringLiteral("/LibreOffice/program/soffice.exe");
        if (!root.isEmpty() && QFileInfo(candidate).isFile()) {
            return QDir::toNativeSeparators(candidate);
        }
    }
    return {};
}

// Windows has no process groups of this kind: endWithChildren ends the tree by the process's id.
void startInOwnGroup(QProcess&) {}

// taskkill from the system's own folder, never one that the current folder or the search path offers.
QString taskkillProgram()
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    return QString::fromWCharArray(folder, int(length)) + QStringLiteral("\\taskkill.exe");
}

void endWithChildren(QProcess& process)
{
    const qint64 pid = process.processId();
    const QString taskkill = taskkillProgram();
    if (pid > 0 && !taskkill.isEmpty()) {
        QProcess::execute(taskkill,
                          {QStringLiteral("/F"), QStringLiteral("/T"), QStringLiteral("/PID"), QString::number(pid)});
    }
    process.kill();
    process.waitForFinished(5'000);
}

} // namespace LibreOfficeProcess
