#pragma once

#include "RunHost.h"

class MainWindow;

// The window as host of a generation run and of the project file: real dialogs, lblInfo and progressBar,
// and a repaint between items.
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
    void processEvents() override;
    void projectChanged() override;

private:
    MainWindow& m_window;
};
