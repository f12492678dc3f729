// "Schedule.ini" of any bytes, read as a scheduled turn reads it: the sections, the waiting and the
// published lists under damaged counts, the times each frequency last published, and the edits a turn
// and a registration make.
#include "FuzzTarget.h"
#include "ScheduleList.h"
#include "ScheduleTime.h"
#include "ScheduledRun.h"

#include <QFile>

namespace {

using namespace ScheduleKeys;

// Reads a numbered list in two steps: listedCount settles how many entries to consider, whatever
// the stored count says, and listedNumbers gives the numbers to look up under the prefix. A count
// below zero stops the process.
QByteArrayList listedValues(const IniDocument& ini, const QByteArray& section, const char* countKey, const char* prefix)
{
    const qsizetype count = listedCount(ini, section, countKey, {prefix});
    FUZZ_CHECK(count >= 0);
    QByteArrayList values;
    for (const qsizetype n : listedNumbers(ini, section, prefix, count)) {
        values.append(ini.value(section, numbered(prefix, n)));
    }
    return values;
}

void readTimes(const IniDocument& ini, const QByteArray& section)
{
    for (int k = 0; k < ScheduleTime::FrequencyCount; ++k) {
        const std::optional<double> days = ScheduleTime::parseTimeValue(ini.value(section, numbered(LastUploaded, k)));
        // A value that does not parse is skipped. One that does is formatted and parsed again,
        // which exercises both directions without comparing the results.
        if (days) {
            (void)ScheduleTime::parseTimeValue(ScheduleTime::formatTimeValue(*days));
        }
    }
}

void turnOnSection(IniDocument& ini, const QByteArray& section)
{
    QByteArrayList waiting = listedValues(ini, section, NrFiles, File);
    QByteArrayList types = listedValues(ini, section, NrFiles, ScheduleType);
    (void)listedValues(ini, section, TotalUploaded, AlreadyUploadedTXT);
    readTimes(ini, section);
    // Counted over both prefixes together, whereas the lists above were each counted under their
    // own.
    const qsizetype count = listedCount(ini, section, NrFiles, {File, ScheduleType});
    if (!waiting.isEmpty()) {
        // A copy, because waiting itself is handed to RemoveScheduledFile below and a reference to
        // its front could dangle there.
        const QByteArray first = waiting.front();
        // A name just read from the section has to be found again by the update. An empty one
        // skips the call through the short circuit.
        FUZZ_CHECK(first.isEmpty() || UpdateListedFile(ini, section, first, count, 2));
        RemoveScheduledFile(first, waiting, types);
    }
    ini.setValue(section, numbered(LastUploaded, 1), ScheduleTime::formatTimeValue(45000.25));
}

} // namespace

QUORVEL_FUZZ_TARGET(schedulelist)
{
    static const QString path = FuzzInput::scratchPath(QStringLiteral("Schedule.ini"));
    {
        // The inner scope closes the file, which flushes it, before the list reads the same path.
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    ScheduleList list;
    QString error;
    FUZZ_CHECK(list.read(path, &error));
    // Reading alone must not mark the list as changed, however damaged the input is.
    FUZZ_CHECK(!list.changed());
    for (const QByteArray& section : list.document().sectionNames()) {
        turnOnSection(list.document(), section);
    }
    (void)list.changed();
    return 0;
}
