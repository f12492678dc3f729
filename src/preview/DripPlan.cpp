/*
 * Works out which articles a project's next scheduled turns would publish, only reading the
 * schedule list. planDrip finds the project's section, sorts its waiting articles by frequency,
 * projects each frequency's due times forward from its last publication and groups them by hour.
 * It then walks the hours in order as turns, and fills the caller's plan only on success.
 */
#include "DripPlan.h"

#include "CodePage.h"
#include "ScheduleList.h"
#include "ScheduleTime.h"
#include "TextHelpers.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <map>

namespace {

using namespace ScheduleKeys;

// Follows the order of the numbers readCountedList gives; entries with an empty value are left
// out.
QStringList listValues(const IniDocument& ini, QByteArrayView section, const char* countKey, const char* prefix)
{
    QStringList values;
    for (const qsizetype n : readCountedList(ini, section, countKey, {prefix}).numbers) {
        const QByteArray value = ini.value(section, numbered(prefix, n));
        if (!value.isEmpty()) {
            values.append(CodePage::decode(value));
        }
    }
    return values;
}

} // namespace

bool planDrip(const QString& scheduleFile, const QString& projectPath, int turns, DripPlan* plan, QString* error,
              const QDateTime& now)
{
    ScheduleList list;
    if (!list.read(scheduleFile, error)) {
        return false;
    }
    const IniDocument& ini = list.document();
    // Section names are compared as code page bytes, so the path is made absolute and encoded
    // first.
    const QByteArray wanted = CodePage::encode(QFileInfo(projectPath).absoluteFilePath());
    QByteArray section;
    for (const QByteArray& name : ini.sectionNames()) {
        if (TextHelpers::pathsEqual(name, wanted)) {
            section = name;
            break;
        }
    }
    if (section.isEmpty()) {
        *error = QDir::toNativeSeparators(projectPath) +
                 QStringLiteral(" is not registered for scheduled publishing in ") +
                 QDir::toNativeSeparators(scheduleFile) + QStringLiteral(": there is no drip to preview.");
        return false;
    }

    DripPlan result;
    result.published = listValues(ini, section, TotalUploaded, AlreadyUploadedTXT);

    std::array<QStringList, ScheduleTime::FrequencyCount> waiting;
    for (const qsizetype n : readCountedList(ini, section, NrFiles, {File, ScheduleType}).numbers) {
        const QByteArray file = ini.value(section, numbered(File, n));
        // A missing type counts as frequency 0; one that is no number or no known frequency leaves
        // the article out.
        const QByteArray type = ini.value(section, numbered(ScheduleType, n), QByteArrayLiteral("0"));
        bool isNumber = false;
        const int frequency = type.toInt(&isNumber);
        if (!file.isEmpty() && isNumber && ScheduleTime::isFrequency(frequency)) {
            waiting[size_t(frequency)].append(CodePage::decode(file));
        }
    }

    // The times (in days) at which each frequency publishes next, as far as the waiting articles go;
    // the runs start every hour, so picks due within one hour come in one turn.
    const double nowDays = ScheduleTime::toOleDate(now);
    std::map<qint64, QList<int>> turnsByHour;
    for (int k = 0; k < ScheduleTime::FrequencyCount; ++k) {
        std::optional<double> last;
        if (!readLastUploaded(ini, section, k, scheduleFile, &last, error)) {
            return false;
        }
        // With a threshold of 1 day and now at 100.0, a last publication at 98.5 gives due 99.5,
        // raised to 100.0 (hour 2400); the next pick falls at 101.0 (hour 2424). A frequency that
        // has never published starts one threshold from now.
        double due = last.value_or(nowDays) + *ScheduleTime::DueThreshold(k);
        for (qsizetype i = 0; i < waiting[size_t(k)].size() && i < turns; ++i) {
            const double at = std::max(due, nowDays);
            turnsByHour[qint64(at * 24)].append(k);
            due = at + *ScheduleTime::DueThreshold(k); // the pick is its last publication
        }
    }
    // Counts the picks used per frequency. turnsByHour holds no more entries of a frequency than
    // it has waiting articles, so the index stays in range.
    std::array<qsizetype, ScheduleTime::FrequencyCount> taken{};
    int turn = 0;
    for (const auto& [hour, frequencies] : turnsByHour) {
        if (turn++ >= turns) {
            break;
        }
        for (const int k : frequencies) {
            result.upcoming.append(waiting[size_t(k)].value(taken[size_t(k)]++));
        }
    }
    *plan = std::move(result);
    return true;
}
