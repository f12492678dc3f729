#include "WindowStart.h"

#include "MainWindow.h"
#include "QuorvelApplication.h"
#include "TextHelpers.h"

#include <QFile>
#include <QStringList>
#include <QTimer>

bool hasAutoArgument(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (TextHelpers::upperAscii(arguments.at(i)).contains(QStringLiteral("/AUTO"))) {
            return true;
        }
    }
    return false;
}

int runMainWindow(int argc, char** argv, const QString& projectPath)
{
    QuorvelApplication app(argc, argv);
    MainWindow window;
    if (!projectPath.isEmpty()) {
        (void)window.openProject(projectPath);
    }
    window.show();
    // Looks once, shortly after start, whether this start is a scheduled one.
    QTimer::singleShot(100, &window, [&window] {
        if (hasAutoArgument(QCoreApplication::arguments())) {
            window.runScheduled();
        }
    });
    return app.exec();
}

bool wantsWindow(int argc, char** argv)
{
    if (argc <= 1) {
        return true;
    }
    return argc == 2 && TextHelpers::upperAscii(QString::fromLocal8Bit(argv[1])).endsWith(QStringLiteral(".PRJ"));
}

int startWindow(int argc, char** argv)
{
    return runMainWindow(argc, argv, argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString());
}
