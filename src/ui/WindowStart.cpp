#include "WindowStart.h"

#include "MainWindow.h"
#include "QuorvelApplication.h"

#include <QFile>
#include <QTimer>

int runMainWindow(int argc, char** argv, const QString& projectPath, bool scheduledStart)
{
    QuorvelApplication app(argc, argv);
    MainWindow window;
    window.show();
    if (!projectPath.isEmpty()) {
        // Once the window is there, so its messages ("Project Loaded", errors) stand in front of it.
        QTimer::singleShot(0, &window, [&window, projectPath] { (void)window.openProject(projectPath); });
    }
    if (scheduledStart) {
        // Shortly after start, once the window shows.
        QTimer::singleShot(100, &window, [&window] { window.runScheduled(); });
    }
    return app.exec();
}

int startWindow(int argc, char** argv, bool scheduledStart)
{
    return runMainWindow(argc, argv, argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString(), scheduledStart);
}
