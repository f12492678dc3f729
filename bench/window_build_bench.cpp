// Builds a project from the window as a user would: opens it, clicks "Process All Files Now!",
// answers the Summary with Go! and every message with OK or Yes, and quits when the run has ended.
// Run it under /usr/bin/time beside `quorvel build PROJECT --yes --no-save` to compare the CPU time
// the window adds to the same build (bench/run-window-bench.sh does both).
//
//   window_build_bench PROJECT.prj
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "QuorvelApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

// User plus system time of the whole process (every thread) so far, in seconds.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char** argv)
{
    QuorvelApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_build_bench PROJECT.prj\n");
        return 2;
    }
    MessageBoxes::setResponder([](const MessageBoxes::Message& m) {
        return m.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
    });
    MainWindow window;
    window.show();
    if (!window.openProject(QString::fromLocal8Bit(argv[1]))) {
        return 1;
    }
    window.project().Unchanged = true; // nothing to ask on the way out

    // The Summary is the one real dialog of the run: Go! as soon as it shows.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            if (auto* go = dialog->findChild<QPushButton*>(QStringLiteral("btnProcess"))) {
                go->click();
            }
        }
    });
    answer.start(20);

    QElapsedTimer wall;
    wall.start();
    const double cpuAtClick = processCpuSeconds();
    window.findChild<QPushButton*>(QStringLiteral("btnProcess"))->click();
    QTimer ended;
    QObject::connect(&ended, &QTimer::timeout, [&] {
        if (!window.isWorking()) {
            std::printf("window build: %.2f s wall, %.2f s CPU from the click\n", wall.elapsed() / 1000.0,
                        processCpuSeconds() - cpuAtClick);
            window.project().Unchanged = true;
            QApplication::quit();
        }
    });
    ended.start(20);
    return app.exec();
}
