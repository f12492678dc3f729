#include "AutoArgument.h"
#include "CommandLine.h"
#include "CoreDumps.h"
#include "ParentConsole.h"
#include "Terminal.h"
#include "WindowLauncher.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// The arguments after the program path, before any QCoreApplication exists to give them.
QStringList argumentsAfterProgram(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    KeepProcessOutOfCoreDumps(); // before any password is read
    useParentConsole();
    // The window makes its own QApplication; scheduledStart tells it that the command line asked for
    // the scheduled run (AutoArgument.h).
    if (wantsWindow(argc, argv)) {
        if (const QString message = noDisplayMessage(); !message.isEmpty()) {
            Terminal::print(stderr, message);
            return 1;
        }
        return openWindow(argc, argv, autoArgumentIndex(argumentsAfterProgram(argc, argv)) >= 0);
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return runCommandLine(arguments);
}
