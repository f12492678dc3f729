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

// A list as the reader promises it: a count from 0 to the stated one, numbers below it in order.
NumberedList checkedList(const IniDocument& ini, const QByteArray& section, const char* countKey,
                         std::initializer_list<QByteArrayView> prefixes)
{
    const NumberedList list = readCountedList(ini, section, countKey, prefixes);
    FUZZ_CHECK(list.count >= 0 && list.count <= qMax(0, ini.integer(section, countKey, 0)));
    for (qsizetype i = 0; i < list.numbers.size(); ++i) {
        FUZZ_CHECK(list.numbers[i] < list.count && (i == 0 || list.numbers[i - 1] < list.numbers[i]));
    }
    return list;
}

QByteArrayList listedValues(const IniDocument& ini, const QByteArray& section, const NumberedList& list,
                            const char* prefix)
{
    QByteArrayList values;
    for (const qsizetype n : list.numbers) {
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
    const NumberedList waitingList = checkedList(ini, section, NrFiles, {File, ScheduleType});
    QByteArrayList waiting = listedValues(ini, section, waitingList, File);
    QByteArrayList types = listedValues(ini, section, waitingList, ScheduleType);
    (void)listedValues(ini, section, checkedList(ini, section, TotalUploaded, {AlreadyUploadedTXT}),
                       AlreadyUploadedTXT);
    readTimes(ini, section);
    if (!waiting.isEmpty()) {
        const QByteArray first = waiting.front();
        FUZZ_CHECK(first.isEmpty() || UpdateListedFile(ini, section, first, waitingList, 2));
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
