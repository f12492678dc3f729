#pragma once

// What the tests of killed and concurrent runs check in "Schedule.ini" and around a saved file.

#include "IniDocument.h"
#include "ScheduleList.h"
#include "ScheduleTime.h"

#include <QByteArrayList>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>

// A project's entries: the waiting article files and the published ones, in list order.
struct ScheduledEntries
{
    QByteArrayList waiting;
    QByteArrayList published;

    // Every entry once, sorted: what a turn or a registration must neither lose nor double.
    QByteArrayList all() const
    {
        QByteArrayList entries = waiting + published;
        std::sort(entries.begin(), entries.end());
        return entries;
    }
};

inline ScheduledEntries scheduledEntries(const IniDocument& list, const QByteArray& section)
{
    using namespace ScheduleKeys;
    ScheduledEntries entries;
    const qsizetype waiting = readCountedList(list, section, NrFiles, {File, ScheduleType}).count;
    for (qsizetype n = 0; n < waiting; ++n) {
        entries.waiting.append(list.value(section, numbered(File, n)));
    }
    const qsizetype published = readCountedList(list, section, TotalUploaded, {AlreadyUploadedTXT}).count;
    for (qsizetype n = 0; n < published; ++n) {
        entries.published.append(list.value(section, numbered(AlreadyUploadedTXT, n)));
    }
    return entries;
}

// Empty when the list at path loads as a scheduled run loads it and is whole: every count matches its
// numbered keys, no entry is empty, every time value reads; otherwise what is wrong.
inline QString scheduleProblem(const QString& path)
{
    using namespace ScheduleKeys;
    ScheduleList list;
    QString error;
    if (!list.read(path, &error)) {
        return error;
    }
    const IniDocument& ini = list.document();
    for (const QByteArray& section : ini.sectionNames()) {
        const ScheduledEntries entries = scheduledEntries(ini, section);
        if (ini.integer(section, NrFiles, 0) != entries.waiting.size() ||
            ini.integer(section, TotalUploaded, 0) != entries.published.size()) {
            return QStringLiteral("a count does not match its entries in ") + QString::fromUtf8(section);
        }
        if (entries.waiting.contains(QByteArray()) || entries.published.contains(QByteArray())) {
            return QStringLiteral("an empty entry in ") + QString::fromUtf8(section);
        }
        for (int k = 0; k < ScheduleTime::FrequencyCount; ++k) {
            const QByteArray key = numbered(LastUploaded, k);
            if (ini.hasKey(section, key) && !ScheduleTime::parseTimeValue(ini.value(section, key))) {
                return QString::fromLatin1(key) + QStringLiteral(" is no time in ") + QString::fromUtf8(section);
            }
        }
    }
    return QString();
}

// The temporary files of safe saves of path that lie beside it.
inline QStringList saveLeftovers(const QString& path)
{
    const QFileInfo info(path);
    return QDir(info.path()).entryList({info.fileName() + QStringLiteral(".quorvel-save-*")}, QDir::Files);
}
