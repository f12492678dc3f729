/*
 * Starts LibreOffice as leader of its own session, so that one signal ends its whole group.
 */
#include "LibreOfficeProcess.h"

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace LibreOfficeProcess {

QString defaultProgram()
{
    return QStringLiteral("soffice");
}

void startInOwnGroup(QProcess& process)
{
    process.setChildProcessModifier([] { ::setsid(); });
}

void endWithChildren(QProcess& process)
{
    const qint64 pid = process.processId();
    // With id 0, kill would hit this program's own group.
    if (pid > 0) {
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
    }
    process.waitForFinished(5'000);
}

} // namespace LibreOfficeProcess
