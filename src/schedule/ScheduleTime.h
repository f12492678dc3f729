#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

#include <optional>

// Frequencies of scheduled uploads (the index of the "Select Upload Frequency:" list) and the time
// values of "Schedule.ini".
namespace ScheduleTime {

inline constexpr int FrequencyCount = 4; // "Daily", "Twice A Week", "Weekly", "Monthly"

inline bool isFrequency(int frequency)
{
    return frequency >= 0 && frequency < FrequencyCount;
}

// Length of the period in days: 1, 3.5, 7 or 30; nothing for a value outside 0..3.
std::optional<double> FrequencyDays(int frequency);

// How long after its last pick a frequency is due again, in days: 0.95, 3.45, 6.95 or 29.5 (a little
// under the period, so that a scheduler that starts a few minutes early still finds it due).
std::optional<double> DueThreshold(int frequency);

// Local date and time as an OLE Automation date: days since 30 December 1899, the time of day as
// the fraction.
double toOleDate(const QDateTime& localTime);

// A time value as "Schedule.ini" stores it: general format, up to 15 significant digits, the user's
// decimal separator (QLocale::system()).
QByteArray formatTimeValue(double days);

// Reads a time value written with "." or "," as decimal separator, whichever locale wrote it.
// Nothing for a text that is no number.
std::optional<double> parseTimeValue(QByteArrayView text);

} // namespace ScheduleTime
