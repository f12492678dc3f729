#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What the site of a project registered for scheduled publishing holds after its next scheduled turns,
// read from "Schedule.ini" without changing it.
struct DripPlan
{
    QStringList published; // article files the turns so far have published, in their order
    QStringList upcoming;  // the picks of the next turns, in the order they come
};

// The published articles and the picks of the next `turns` turns that publish. A turn publishes one
// waiting article of each frequency due by then (frequencies fall due as ScheduleTime says, counted
// from when each last published); the real turns pick among a frequency's articles at random, the
// plan takes them in list order. False with a message naming the file when the list cannot be read
// or the project has no entry in it.
[[nodiscard]] bool planDrip(const QString& scheduleFile, const QString& projectPath, int turns, DripPlan* plan,
                            QString* error, const QDateTime& now = QDateTime::currentDateTime());
