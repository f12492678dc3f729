#pragma once

#include "ConsoleMessageHost.h"
#include "RunHost.h"

#include <QElapsedTimer>
#include <QString>

// Watches a generation run from the terminal: messages as ConsoleMessageHost prints them, the Summary
// and the "File Already Exists" question asked at the terminal or answered from the command line, and
// a progress line on standard error when that is a terminal.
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
        bool showProgress = true; // progress line on standard error (only at a terminal)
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

    static bool stdinIsTerminal();
    static bool stderrIsTerminal();
    // True when the run may stop for an answer at the terminal: the Summary or "File Already Exists".
    bool mayAsk() const;

private:
    void drawProgress(bool force = false);
    void clearProgress();

    Options m_options;
    ConsoleMessageHost m_messages;
    QString m_status;
    int m_position = 0;
    int m_maximum = 100;
    bool m_progressVisible = false;
    bool m_lineShown = false;
    QElapsedTimer m_sinceDrawn; // a busy terminal is not redrawn for every page
};
