/*
 * Converts between local times, day numbers and their text in the list, and holds the two tables
 * of day counts per frequency. What formatTimeValue writes with a one-character ASCII separator of
 * "." or ",", parseTimeValue reads back under any locale.
 */
#include "ScheduleTime.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <cmath>

namespace ScheduleTime {

namespace {

constexpr double MsecsPerDay = 86400000.0;

QDate oleEpoch()
{
    return QDate(1899, 12, 30);
}

} // namespace

std::optional<double> FrequencyDays(int frequency)
{
    static constexpr double days[FrequencyCount] = {1.0, 3.5, 7.0, 30.0};
    if (!isFrequency(frequency)) {
        return std::nullopt;
    }
    return days[frequency];
}

std::optional<double> DueThreshold(int frequency)
{
    static constexpr double days[FrequencyCount] = {0.95, 3.45, 6.95, 29.5};
    // Checked before the table is indexed; callers that dereference the result must pass 0..3.
    if (!isFrequency(frequency)) {
        return std::nullopt;
    }
    return days[frequency];
}

double toOleDate(const QDateTime& localTime)
{
    const QDateTime local = localTime.toLocalTime();
    // 1 January 1900 06:00 gives 2 + 21600000 / 86400000 = 2.25.
    return double(oleEpoch().daysTo(local.date())) + local.time().msecsSinceStartOfDay() / MsecsPerDay;
}

QByteArray formatTimeValue(double days)
{
    QByteArray text = QByteArray::number(days, 'g', 15);
    // Only a one-character, 7-bit separator is used, so that the file stays plain 8-bit text in any
    // code page; others (a locale with an Arabic separator, say) keep ".".
    const QString separator = QLocale::system().decimalPoint();
    if (separator.size() == 1 && separator.at(0).unicode() < 0x80 && separator.at(0) != u'.') {
        // QByteArray::number writes "." whatever the locale, so that is the character to replace.
        text.replace('.', char(separator.at(0).unicode()));
    }
    return text;
}

std::optional<double> parseTimeValue(QByteArrayView text)
{
    QByteArray normalized = text.trimmed().toByteArray();
    normalized.replace(',', '.');
    // A text with both a grouping and a decimal sign, such as "1,234.5", has two points by now and
    // is refused.
    if (normalized.isEmpty() || normalized.count('.') > 1) {
        return std::nullopt;
    }
    for (const char c : normalized) {
        const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace ScheduleTime
