// What the window shows about scheduled publishing: the timer's next start and the last failed turn
// as Errors.txt holds it.
#include "ErrorLog.h"
#include "TimerInstall.h"

#include <QTemporaryDir>
#include <QTest>

// Two independent checks: nextTimerStart runs against a table of fixed times, so the real clock
// has no influence, and an error log is saved by one ErrorLog and loaded by another, so the result
// can come only from the file.
class SchedulingStatusTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this with the test of the same name by the _data suffix and runs that test
    // once per row.
    void nextStartFollowsTheTimersHours_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("everyHours");
        QTest::addColumn<QDateTime>("next");
        const QDate day(2027, 1, 4);
        QTest::newRow("hourly, mid-hour") << QDateTime(day, QTime(10, 30)) << 1 << QDateTime(day, QTime(11, 0));
        // A start that falls exactly on now doesn't count; the next one is expected.
        QTest::newRow("hourly, on the hour") << QDateTime(day, QTime(10, 0)) << 1 << QDateTime(day, QTime(11, 0));
        // Starts count from midnight: 0, 5, 10, 15, 20. After 21:10 the next is midnight, not
        // 01:00, because the count begins again each day.
        QTest::newRow("every 5, after the last of the day")
            << QDateTime(day, QTime(21, 10)) << 5 << QDateTime(day.addDays(1), QTime(0, 0));
        QTest::newRow("every 5, morning") << QDateTime(day, QTime(6, 59, 59)) << 5 << QDateTime(day, QTime(10, 0));
        QTest::newRow("daily") << QDateTime(day, QTime(0, 0, 1)) << 24 << QDateTime(day.addDays(1), QTime(0, 0));
        // Zero hours must give an invalid QDateTime.
        QTest::newRow("unknown hours") << QDateTime(day, QTime(6, 0)) << 0 << QDateTime();
    }
    void nextStartFollowsTheTimersHours()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, everyHours);
        QFETCH(QDateTime, next);
        QCOMPARE(nextTimerStart(now, everyHours), next);
    }

    // The last entry comes back whole from the file (a message of several lines too), after an older one.
    void lastEntryIsReadBackFromTheFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Errors.txt"));
        ErrorLog log;
        QString error;
        // The file doesn't exist yet, so loading must succeed and leave the log empty. save()
        // takes no path, so this call also supplies it.
        QVERIFY2(log.load(path, &error), qPrintable(error));
        QVERIFY(!log.lastEntry());
        log.addEntry(QStringLiteral("/home/a/Old.prj"), QStringLiteral("530 Login incorrect."),
                     QDateTime(QDate(2027, 1, 1), QTime(9, 0)));
        // Quotes must survive the round trip, while the CRLF comes back as a plain LF.
        log.addEntry(QStringLiteral("/home/a/Site \"2\".prj"),
                     QStringLiteral("The server could not be reached.\r\nConnection refused"),
                     QDateTime(QDate(2027, 1, 3), QTime(18, 0)));
        QVERIFY2(log.save(&error), qPrintable(error));

        ErrorLog reread;
        QVERIFY2(reread.load(path, &error), qPrintable(error));
        const std::optional<ErrorLogEntry> last = reread.lastEntry();
        // QVERIFY returns on failure, so the optional is never dereferenced empty below.
        QVERIFY(last);
        QCOMPARE(last->projectPath, QStringLiteral("/home/a/Site \"2\".prj"));
        QCOMPARE(last->message, QStringLiteral("The server could not be reached.\nConnection refused"));
        // Only the hour is looked for, leaving the rest of the stamp's format open.
        QVERIFY2(last->stamp.contains(QStringLiteral("18")), qPrintable(last->stamp));
    }
};

QTEST_GUILESS_MAIN(SchedulingStatusTest)
#include "SchedulingStatusTest.moc"
