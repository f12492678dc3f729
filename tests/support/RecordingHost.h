#pragma once

#include "RunHost.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Stands in for the window or the command line wherever code needs a MessageHost or a RunHost:
// remembers everything it is told and answers every question as the test set it up, so nothing
// ever waits for a person.
//
//   RecordingHost host;
//   host.questionAnswer = MessageAnswer::Yes;
//   host.overwriteAnswers = {OverwriteAnswer::Skip, OverwriteAnswer::OverwriteAll};
//   runGeneration(project, host, ...);
//   QCOMPARE(host.messageTitles(), (QStringList{...}));
class RecordingHost : public RunHost
{
public:
    struct Message
    {
        QString title;
        QString text;
        MessageIcon icon;
        MessageButtons buttons;
    };

    struct Progress
    {
        int position;
        int maximum;
        friend bool operator==(const Progress&, const Progress&) = default;
    };

    // Answers. A Yes/No question gets questionAnswer, a plain message Ok.
    MessageAnswer questionAnswer = MessageAnswer::No;
    bool summaryAnswer = true;
    // Taken in order; overwriteAnswer once they are used up.
    QList<OverwriteAnswer> overwriteAnswers;
    OverwriteAnswer overwriteAnswer = OverwriteAnswer::Overwrite;
    // What the Save command does; unset, the project stays unsaved.
    std::function<bool()> save;

    // What the host was told, in order.
    QList<Message> messages;
    QString windowTitle;
    int summaryShown = 0;
    QList<SummaryRow> lastSummary;
    QStringList overwriteAsked; // the pages' paths
    int saves = 0;
    QStringList statusTexts;
    bool statusVisible = false;
    QList<Progress> progress;
    bool progressVisible = false;
    bool controlsEnabled = true;

    QStringList messageTitles() const;
    QStringList messageTexts() const;
    // The positions reported on a bar of this length (the article phase counts to 100, the upload
    // counts files).
    QList<int> progressPositions(int maximum) const;

    MessageAnswer showMessage(const QString& title, const QString& text, MessageIcon icon,
                              MessageButtons buttons) override;
    void setWindowTitle(const QString& title) override { windowTitle = title; }
    bool showSummary(const QList<SummaryRow>& rows) override;
    OverwriteAnswer askOverwrite(const QString& path) override;
    bool saveProject() override;
    void setStatusText(const QString& text) override { statusTexts.append(text); }
    void setStatusVisible(bool visible) override { statusVisible = visible; }
    void setProgress(int position, int maximum) override { progress.append({position, maximum}); }
    void setProgressVisible(bool visible) override { progressVisible = visible; }
    void setControlsEnabled(bool enabled) override { controlsEnabled = enabled; }
};
