#pragma once

#include "ConsoleMessageHost.h"
#include "RunHost.h"

#include <QElapsedTimer>
#include <QString>

// Watches a generation run from the terminal: messages as ConsoleMessageHost prints them, the Summary
// and the "File Already Exists" question asked at the terminal or answered from the command line, and
// how far the build and the upload got on standard error: on a terminal one line, redrawn, with the
// count done, the rate and the time left; elsewhere a plain line now and then (a log holds no control
// characters). The notes a run ends with ("2 files have been processed.") are kept for the summary
// the command prints at the end.
class ConsoleRunHost : public RunHost
{
public:
    enum class OverwritePolicy
    {
        Ask,          // ask at the terminal (Skip This File when nobody answers)
        OverwriteAll, // every existing page is replaced
        SkipAll       // no existing page is replaced, nor any later page (as "Skip All" does)
    };

    struct Options
    {
        bool confirmSummary = true; // print the Summary and ask before going on (only at a terminal)
        OverwritePolicy overwrite = OverwritePolicy::Ask;
        bool quiet = false;   // no progress and no notes: only warnings, errors and questions
        int articleCount = 0; // what the build's percentages are of
    };

    explicit ConsoleRunHost(const Options& options);
    ~ConsoleRunHost() override;

    MessageAnswer showMessage(const QString& title, const QString& text, MessageIcon icon,
                              MessageButtons buttons) override;
    bool showSummary(const QList<SummaryRow>& rows) override;
    OverwriteAnswer askOverwrite(const QString& path) override;
    void setStatusText(const QString& text) override;
    void setStatusVisible(bool visible) override;
    void setProgress(int position, int maximum) override;
    void setProgressVisible(bool visible) override;

    // A line of the run's own (an upload's retry, a notice) on standard error, below the progress line.
    void printLine(const QString& line);
    // The notes the run ended with, one a line.
    const QString& notes() const { return m_notes; }

    static bool stdinIsTerminal();
    static bool stderrIsTerminal();
    // True when the run may stop for an answer at the terminal: the Summary or "File Already Exists".
    bool mayAsk() const;

private:
    enum class Stage
    {
        Build,
        Upload
    };
    void drawProgress(bool force = false);
    void clearProgress();
    QString progressText() const;

    Options m_options;
    bool m_redraw = false; // standard error is a terminal
    ConsoleMessageHost m_messages;
    QString m_status;
    Stage m_stage = Stage::Build;
    int m_done = 0;
    int m_total = 0;
    int m_lastPlainTenth = -1;
    bool m_progressVisible = false;
    bool m_lineShown = false;
    QString m_notes;
    QElapsedTimer m_stageTime;  // since the stage began, for the rate and the time left
    QElapsedTimer m_sinceDrawn; // a busy terminal is not redrawn for every page
};
