/*
 * Turns a schedule list already in memory into one summary per section and words the time left
 * until a frequency is due. scheduledProjects counts the waiting and published entries of a
 * section, then readFrequencies adds what is known of each frequency's last pick. The list is only
 * read, and a value that cannot be used marks its own frequency without ending the listing.
 */
#include "ScheduleOverview.h"

#include "CodePage.h"
#include "IniDocument.h"
#include "ScheduleList.h"
#include "ScheduleTime.h"

#include <cmath>

namespace {

// An OLE Automation date (days since 30 December 1899, local time) as a local date and time.
QDateTime fromOleDate(double days)
{
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    const double wholeDays = std::floor(days);
    // The fraction is rounded to the nearest millisecond: 2.25 is two days after the epoch plus
    // 21600000 ms, 1 January 1900 06:00.
    return epoch.addDays(qint64(wholeDays)).addMSecs(qint64(std::llround((days - wholeDays) * 86400000.0)));
}

void readFrequencies(const ScheduleList& list, const QByteArray& section, ScheduledProject* project)
{
    for (int k = 0; k < ScheduleTime::FrequencyCount; ++k) {
        ScheduledProject::Frequency& f = project->frequencies[size_t(k)];
        std::optional<double> days;
        if (!readLastUploaded(list.document(), section, k, list.path(), &days, &f.lastPickProblem)) {
            // The key is there even though its value is unusable; the message is already in
            // lastPickProblem, dueAt stays empty and the next frequency is still read.
            f.hasLastPick = true;
            continue;
        }
        f.hasLastPick = days.has_value();
        if (!f.hasLastPick) {
            continue;
        }
        // Beyond the year 9999 (or before 1899) no date can be shown.
        if (*days < 0 || *days > 2958465) {
            f.lastPickBeyondDates = true;
            continue;
        }
        // k stays within 0..3, so DueThreshold always has a value to dereference here.
        f.dueAt = fromOleDate(*days + *ScheduleTime::DueThreshold(k));
    }
}

} // namespace

QList<ScheduledProject> scheduledProjects(const ScheduleList& list)
{
    using namespace ScheduleKeys;
    const IniDocument& ini = list.document();
    QList<ScheduledProject> projects;
    for (const QByteArray& section : ini.sectionNames()) {
        ScheduledProject project;
        project.projectPath = CodePage::decode(section);
        // As the scheduled run counts them: an entry without a file name is no article.
        for (const qsizetype n : readCountedList(ini, section, NrFiles, {File, ScheduleType}).numbers) {
            if (ini.value(section, numbered(File, n)).isEmpty()) {
                continue;
            }
            ++project.waiting;
            // An entry without a type key counts as frequency 0.
            const QByteArray type = ini.value(section, numbered(ScheduleType, n), QByteArrayLiteral("0"));
            bool known = false;
            for (int k = 0; k < ScheduleTime::FrequencyCount; ++k) {
                // Compared as text, not as a number: "01" matches no frequency and ends up in
                // withoutFrequency.
                if (type == QByteArray::number(k)) {
                    ++project.frequencies[size_t(k)].waiting;
                    known = true;
                }
            }
            project.withoutFrequency += known ? 0 : 1;
        }
        project.published = int(readCountedList(ini, section, TotalUploaded, {AlreadyUploadedTXT}).count);
        readFrequencies(list, section, &project);
        projects.append(project);
    }
    return projects;
}

QString describeDue(const QDateTime& dueAt, const QDateTime& now)
{
    const qint64 seconds = now.secsTo(dueAt);
    if (seconds <= 0) {
        return QStringLiteral("due now (at the next scheduled run)");
    }
    // Rounded up, so 1 second left reads as 1 min and 61 seconds as 2 min; "0 min" alone cannot
    // appear.
    const qint64 minutes = (seconds + 59) / 60;
    QString left;
    if (minutes >= 24 * 60) {
        left += QString::number(minutes / (24 * 60)) + QStringLiteral(" d ");
    }
    // Tested on the total, so the hours also show when they are 0 after whole days: 1440 minutes
    // give "1 d 0 h 0 min".
    if (minutes >= 60) {
        left += QString::number(minutes / 60 % 24) + QStringLiteral(" h ");
    }
    left += QString::number(minutes % 60) + QStringLiteral(" min");
    return QStringLiteral("due in ") + left + QStringLiteral(" (") +
           dueAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + u')';
}
