/*
 * Records the calls a run makes on its host and returns answers prepared beforehand, so a test can
 * compare the record afterwards.
 */
#include "RecordingHost.h"

QStringList RecordingHost::messageTitles() const
{
    QStringList titles;
    for (const Message& message : messages) {
        titles.append(message.title);
    }
    return titles;
}

QStringList RecordingHost::messageTexts() const
{
    QStringList texts;
    for (const Message& message : messages) {
        texts.append(message.text);
    }
    return texts;
}

// Picks steps by bar length: with (1, 100), (1, 3) and (2, 3) recorded, a maximum of 3 gives 1 and
// 2.
QList<int> RecordingHost::progressPositions(int maximum) const
{
    QList<int> positions;
    for (const Progress& step : progress) {
        if (step.maximum == maximum) {
            positions.append(step.position);
        }
    }
    return positions;
}

MessageAnswer RecordingHost::showMessage(const QString& title, const QString& text, MessageIcon icon,
                                         MessageButtons buttons)
{
    messages.append({title, text, icon, buttons});
    return buttons == MessageButtons::YesNo ? questionAnswer : MessageAnswer::Ok;
}

bool RecordingHost::showSummary(const QList<SummaryRow>& rows)
{
    ++summaryShown;
    lastSummary = rows;
    return summaryAnswer;
}

OverwriteAnswer RecordingHost::askOverwrite(const QString& path)
{
    overwriteAsked.append(path);
    // takeFirst() uses an answer up: with only Skip queued, the first call returns Skip and the
    // next overwriteAnswer.
    return overwriteAnswers.isEmpty() ? overwriteAnswer : overwriteAnswers.takeFirst();
}

bool RecordingHost::saveProject()
{
    ++saves;
    // An unset save counts as a failed save; calling an empty std::function would throw.
    return save && save();
}
