#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class ScheduleList;

// What "Schedule.ini" says about one registered project, read as the scheduled run reads it, for
// `quorvel schedule list`. Nothing in it is trusted: a damaged value becomes a problem to show.
struct ScheduledProject
{
    struct Frequency
    {
        int waiting = 0;
        bool hasLastPick = false;         // LastUploaded<k> is there
        std::optional<QDateTime> dueAt;   // when the frequency is next due (last pick + its threshold)
        QString lastPickProblem;          // what readLastUploaded says of a LastUploaded<k> that is no date and time
        bool lastPickBeyondDates = false; // a number, but far beyond any date: never due
    };

    QString projectPath; // the section's name
    int waiting = 0;
    int published = 0;
    int withoutFrequency = 0; // waiting files whose ScheduleType is not 0..3: never picked
    std::array<Frequency, 4> frequencies;
};

// Every section of the list, in file order.
QList<ScheduledProject> scheduledProjects(const ScheduleList& schedule);

// "due now", or "due in 6 d 22 h 48 min (2026-12-23 06:58)".
QString describeDue(const QDateTime& dueAt, const QDateTime& now);
