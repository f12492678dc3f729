#pragma once

#include "MessageHost.h"

#include <QList>
#include <QString>

// Answers of the "File Already Exists" question; the numbers are the dialog's results.
enum class OverwriteAnswer
{
    Overwrite = 1,     // "Overwrite Existing File"
    Skip = 2,          // "Skip This File" (also the close box)
    OverwriteAll = 10, // "Overwrite All"
    SkipAll = 9        // "Skip All"
};

// One row of the Summary that a run shows before it writes anything.
struct SummaryRow
{
    QString item;
    QString value;
    bool inactive = false; // the setting's control is disabled: shown grey
};

// Whoever watches a generation run: the window, the command line, or a scheduled run. The run never
// shows anything itself.
class RunHost : public MessageHost
{
public:
    // The Summary: true to go on, false when the user cancels.
    virtual bool showSummary(const QList<SummaryRow>& rows) = 0;

    // The "File Already Exists" question for the page at path.
    virtual OverwriteAnswer askOverwrite(const QString& path) = 0;

    // The Save command ("Save your current project and work"): saves under the project's path, or asks
    // for a file name first while the project is untitled. True when the project was saved.
    virtual bool saveProject() { return false; }

    // The status label and the progress bar.
    virtual void setStatusText(const QString& text) { (void)text; }
    virtual void setStatusVisible(bool visible) { (void)visible; }
    virtual void setProgress(int position, int maximum)
    {
        (void)position;
        (void)maximum;
    }
    virtual void setProgressVisible(bool visible) { (void)visible; }

    // The page control and both Go! buttons, disabled while a run works.
    virtual void setControlsEnabled(bool enabled) { (void)enabled; }

    // Lets pending window work run between items (repaint, progress).
    virtual void processEvents() {}

    // The run changed project values that the window shows (Prefix, ADPage, StartIndex enabling).
    virtual void projectChanged() {}

    // True once the user asked to stop. The run looks at it between articles and between uploaded
    // files and then ends as a failed run ends: what was written stays, the project is not advanced.
    virtual bool stopRequested() const { return false; }
};
