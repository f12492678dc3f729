#pragma once

#include "RunHost.h"

#include <QMutex>
#include <QString>

#include <atomic>

class MainWindow;
class Project;

// The window as host of a generation run, of a connection test and of the project file. A run works
// on a worker thread: each question (Summary, "File Already Exists", messages, Save) is handed to the
// window's thread and the worker waits for the answer; status and progress are only noted, and the
// window shows the latest note on a timer, so a fast run never floods the window with updates.
class WindowRunHost : public RunHost
{
public:
    explicit WindowRunHost(MainWindow& window) : m_window(window) {}

    MessageAnswer showMessage(const QString& title, const QString& text, MessageIcon icon,
                              MessageButtons buttons) override;
    void setWindowTitle(const QString& title) override;

    bool showSummary(const QList<SummaryRow>& rows) override;
    OverwriteAnswer askOverwrite(const QString& path) override;
    bool saveProject() override;
    void setStatusText(const QString& text) override;
    void setStatusVisible(bool visible) override;
    void setProgress(int position, int maximum) override;
    void setProgressVisible(bool visible) override;
    void setControlsEnabled(bool enabled) override;
    void projectChanged() override;
    bool stopRequested() const override { return m_stop.load(std::memory_order_relaxed); }

    // A worker starts: questions go to the window's thread; runProject (may be null) is the worker's
    // copy of the project, which learns the file name when the user saves on the run's request.
    void beginWork(Project* runProject);
    void endWork();
    // Asks the worker to stop at its next article or file; from then on nothing more is asked.
    void requestStop() { m_stop.store(true); }
    // Shows the latest status and progress noted by the worker (window thread only).
    void showNotedProgress();

private:
    // The noted status and progress; the worker writes, the window's timer reads.
    struct Progress
    {
        QString text;
        bool textVisible = false;
        int position = 0;
        int maximum = 100;
        bool barVisible = false;
        bool changed = false;
    };
    bool onWindowThread() const;
    template <typename Answer, typename Ask> Answer askOnWindowThread(Answer whenStopped, Ask ask);
    template <typename Change> void note(Change change);

    MainWindow& m_window;
    std::atomic<bool> m_stop{false};
    Project* m_runProject = nullptr;
    QMutex m_progressMutex;
    Progress m_progress;
};
