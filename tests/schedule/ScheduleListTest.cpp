/*
 * Checks how files enter the schedule list, an INI file in which a project path names a section,
 * along with the time values, lock file and FTP settings used around it. The registration tests
 * share one path: prepare a list or leave it missing, call RegisterProject at the fixed time Now,
 * then parse the file from disk again and compare its keys. The file at scheduleFilePath() is
 * shared by the tests, so init() deletes it before each one. A test that moves the data folder or
 * holds the lock has to undo that itself before the next one runs.
 */
#include "ScheduleList.h"

#include "CodePage.h"
#include "IniDocument.h"
#include "ScheduleTime.h"
#include "ScheduledRun.h"
#include "TextFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ScheduleKeys;

namespace {

// With a fixed time the stored day numbers are predictable: 10 March 2026, 09:00 is 46091.375, day
// 46091 plus 9 / 24 = 0.375.
const QDateTime Now(QDate(2026, 3, 10), QTime(9, 0));
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
// Expected counts depend on whether /a/four.txt and /a/Four.txt are one file. The platform decides
// it here, as the usual file systems of Windows and macOS ignore letter case.
constexpr bool CaseBlindFiles = true;
#else
constexpr bool CaseBlindFiles = false;
#endif
// Used as a section name; registering works on the path alone, and no test here creates a project
// file under it.
const QString ProjectName = QStringLiteral("/sites/dogs/Dogs.prj");

// Parses the list from disk on each call, so a check sees what was really written. If the file
// cannot be opened the result is an empty document, and the comparison that follows fails instead
// of this helper.
IniDocument readSchedule()
{
    QFile file(scheduleFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return IniDocument::fromBytes(file.readAll());
}

// Sections are named by the project path in the bytes of CodePage::encode, so a lookup has to
// encode the path the same way to find its section.
QByteArray value(const char* key)
{
    return readSchedule().value(CodePage::encode(ProjectName), key);
}

double daysBeforeNow(const char* key)
{
    // A missing or unreadable value is taken as day -1e9. The difference is then about a billion
    // days, so a comparison with 7.0 fails plainly and no empty optional is dereferenced.
    return ScheduleTime::toOleDate(Now) - ScheduleTime::parseTimeValue(value(key)).value_or(-1e9);
}

} // namespace

class ScheduleListTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again before each data row, so every case
    // starts without a list. The path follows QUORVEL_HOME, which
    // unwritableListFailsWithTheFileName changes for a moment.
    void init() { QFile::remove(scheduleFilePath()); }

    // In rows that are not valid, the 0.0 is a filler; timeValues() compares days only when a
    // number is expected.
    void timeValues_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("days");
        QTest::newRow("point") << QByteArray("46091.375") << true << 46091.375;
        QTest::newRow("comma, another locale's writer") << QByteArray("46091,375") << true << 46091.375;
        QTest::newRow("whole days") << QByteArray("46091") << true << 46091.0;
        QTest::newRow("text") << QByteArray("yesterday") << false << 0.0;
        QTest::newRow("empty") << QByteArray("") << false << 0.0;
        // A point and a comma are each accepted as the decimal separator, but not both in one
        // text, so this is read neither as 1.234 nor as 1234.5.
        QTest::newRow("two separators") << QByteArray("1.234,5") << false << 0.0;
        // Common number parsers accept this word as a floating-point value. Comparisons such as >=
        // with a NaN are false, so a last pick stored like that would never come due.
        QTest::newRow("not a number") << QByteArray("nan") << false << 0.0;
    }
    void timeValues()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(double, days);
        const std::optional<double> parsed = ScheduleTime::parseTimeValue(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid) {
            QCOMPARE(*parsed, days);
        }
    }

    void oleDatesRoundTripThroughTheFile()
    {
        // Day 0 is 30 December 1899 and the time of day is the fraction, so 18:00 on 1 January
        // 2000 is 36526 + 18 / 24 = 36526.75.
        QCOMPARE(ScheduleTime::toOleDate(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
        QCOMPARE(ScheduleTime::toOleDate(QDateTime(QDate(2000, 1, 1), QTime(18, 0))), 36526.75);
        // The odd quarter second gives a fraction with no short decimal form. Day 46091 uses 5 of
        // the 15 digits and leaves 10 decimals, so rounding costs at most 5e-11 day, well inside
        // the 1e-9 (about 0.09 ms) allowed below.
        const double days = ScheduleTime::toOleDate(QDateTime(QDate(2026, 3, 10), QTime(9, 17, 23, 250)));
        const QByteArray text = ScheduleTime::formatTimeValue(days);
        QVERIFY2(text.size() <= 16, text.constData()); // 15 significant digits and the separator
        QVERIFY(qAbs(*ScheduleTime::parseTimeValue(text) - days) < 1e-9);
    }

    // Frequency 1 is twice a week, 7 / 2 = 3.5 days. The numbers -1 and 4, just outside the range
    // 0 to 3, give an empty optional, so a caller has to test the result before using it.
    void frequencies()
    {
        QCOMPARE(*ScheduleTime::FrequencyDays(1), 3.5);
        QCOMPARE(*ScheduleTime::DueThreshold(3), 29.5);
        QVERIFY(!ScheduleTime::FrequencyDays(-1));
        QVERIFY(!ScheduleTime::DueThreshold(4));
    }

    // A frequency is due again once its threshold has passed since its last pick; a file of a type
    // outside the four frequencies is never picked.
    void frequencyIsDue_data()
    {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<double>("daysSinceLastPick");
        QTest::addColumn<bool>("due");
        // The thresholds lie a little below the full period, so a daily run that starts an hour
        // earlier than the day before still picks a file, while one that starts two hours earlier
        // does not.
        QTest::newRow("daily after 23 h") << 0 << 23.0 / 24 << true;
        QTest::newRow("daily after 22 h") << 0 << 22.0 / 24 << false;
        QTest::newRow("twice a week after 3.46 days") << 1 << 3.46 << true;
        QTest::newRow("twice a week after 3.44 days") << 1 << 3.44 << false;
        QTest::newRow("weekly after 6.96 days") << 2 << 6.96 << true;
        QTest::newRow("monthly after 29.4 days") << 3 << 29.4 << false;
        QTest::newRow("monthly after 29.5 days") << 3 << 29.5 << true;
        QTest::newRow("type 7 is never picked") << 7 << 1000.0 << false;
    }
    void frequencyIsDue()
    {
        QFETCH(int, frequency);
        QFETCH(double, daysSinceLastPick);
        QFETCH(bool, due);
        const std::optional<double> threshold = ScheduleTime::DueThreshold(frequency);
        // has_value() comes first, so a type without a threshold is not due however long ago its
        // last pick was, and the empty optional is not dereferenced.
        QCOMPARE(threshold.has_value() && daysSinceLastPick >= *threshold, due);
    }

    void registerIntoEmptyListThenAgain()
    {
        const QStringList three{QStringLiteral("/a/one.txt"), QStringLiteral("/a/two.txt"),
                                QStringLiteral("/a/three.txt")};
        QString error;
        QVERIFY2(RegisterProject(ProjectName, three, 2, &error, Now), qPrintable(error));
        QCOMPARE(readSchedule().sectionNames(), QByteArrayList{CodePage::encode(ProjectName)});
        QCOMPARE(value(NrFiles), QByteArray("3"));
        // Entries are numbered from 0 without gaps, and FileN belongs with ScheduleTypeN of the
        // same N. NrFiles is therefore one more than the highest number.
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(value(numbered(File, n)), CodePage::encode(three[n]));
            QCOMPARE(value(numbered(ScheduleType, n)), QByteArray("2"));
        }
        // Registering stores a last pick one whole period back, here Now minus 7 days for weekly,
        // so the new files are due at the next run and not a week later. Frequency 0 was not
        // registered yet and has no such key.
        QVERIFY(qAbs(daysBeforeNow("LastUploaded2") - 7.0) < 1e-6);
        QVERIFY(!readSchedule().hasKey(CodePage::encode(ProjectName), "LastUploaded0"));

        // Again, daily, with one more file named twice, and once more in other letters: the same file
        // where the file system is case-blind, another one where it is not.
        const QStringList four = three + QStringList{QStringLiteral("/a/four.txt"), QStringLiteral("/a/four.txt"),
                                                     QStringLiteral("/a/Four.txt")};
        // The three known files keep their entries and /a/four.txt is added once, which makes 4. A
        // case-sensitive system counts /a/Four.txt as a fifth.
        const int expected = CaseBlindFiles ? 4 : 5;
        // One hour is about 0.04 day, far above the tolerance of 1e-6, so the checks below can
        // tell a value written by this call from one left by the first.
        const QDateTime later = Now.addSecs(3600);
        QVERIFY2(RegisterProject(ProjectName, four, 0, &error, later), qPrintable(error));
        QCOMPARE(value(NrFiles), QByteArray::number(expected));
        for (int n = 0; n < expected; ++n) {
            QCOMPARE(value(numbered(ScheduleType, n)), QByteArray("0"));
        }
        QCOMPARE(value("File3"), QByteArray("/a/four.txt"));
        if (!CaseBlindFiles) {
            QCOMPARE(value("File4"), QByteArray("/a/Four.txt"));
        }
        // The number equal to the count has to be free; a second entry for the repeated name would
        // show up here.
        QVERIFY(!readSchedule().hasKey(CodePage::encode(ProjectName), numbered(File, expected)));
        QVERIFY(qAbs(ScheduleTime::toOleDate(later) - *ScheduleTime::parseTimeValue(value("LastUploaded0")) - 1.0) <
                1e-6);
        QVERIFY(qAbs(daysBeforeNow("LastUploaded2") - 7.0) < 1e-6); // untouched
    }

    // A file already listed as published can be scheduled again: it gets a File key while its
    // AlreadyUploadedTXT entry stays. The foreign section in front must keep both its place and
    // its keys.
    void publishedFileIsRegisteredAgainAndOtherSectionsStay()
    {
        QVERIFY(TextFile::writeBytes(scheduleFilePath(),
                                     "[/other.prj]\r\nNrFiles=1\r\nFile0=/x.txt\r\n\r\n[" +
                                         CodePage::encode(ProjectName) +
                                         "]\r\nTotalUploaded=1\r\nAlreadyUploadedTXT0=/a/one.txt\r\n\r\n",
                                     nullptr));
        QString error;
        QVERIFY2(RegisterProject(ProjectName, {QStringLiteral("/a/one.txt")}, 1, &error, Now), qPrintable(error));
        QCOMPARE(value("File0"), QByteArray("/a/one.txt"));
        QCOMPARE(value("AlreadyUploadedTXT0"), QByteArray("/a/one.txt"));
        QCOMPARE(readSchedule().value("/other.prj", "File0"), QByteArray("/x.txt"));
        QCOMPARE(readSchedule().sectionNames().first(), QByteArray("/other.prj"));
    }

    // Two project files whose names differ only in letter case are two projects on Linux, each with a
    // section of its own.
    void projectsDifferingInCaseKeepTheirOwnSections()
    {
        const QString upper = QStringLiteral("/sites/Site.prj");
        const QString lower = QStringLiteral("/sites/site.prj");
        QString error;
        QVERIFY2(RegisterProject(upper, {QStringLiteral("/a/one.txt")}, 0, &error, Now), qPrintable(error));
        QVERIFY2(RegisterProject(lower, {QStringLiteral("/b/two.txt")}, 0, &error, Now), qPrintable(error));
        QFile file(scheduleFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const IniDocument list = IniDocument::fromBytes(file.readAll(), IniDocument::SectionNames::FilePaths);
        // On a case-blind system the second call joins the section under its first spelling, so
        // one section holds both files and its count is 2.
        if (CaseBlindFiles) {
            QCOMPARE(list.sectionNames(), QByteArrayList{"/sites/Site.prj"});
            QCOMPARE(list.value("/sites/Site.prj", NrFiles), QByteArray("2"));
            return;
        }
        QCOMPARE(list.sectionNames(), (QByteArrayList{"/sites/Site.prj", "/sites/site.prj"}));
        QCOMPARE(list.value("/sites/Site.prj", "File0"), QByteArray("/a/one.txt"));
        QCOMPARE(list.value("/sites/site.prj", "File0"), QByteArray("/b/two.txt"));
        QVERIFY(!list.hasKey("/sites/site.prj", "File1"));
    }

    // Without files no NrFiles key is written either; the section holds nothing but the last pick
    // of the given frequency.
    void emptyFileListWritesOnlyTheLastPick()
    {
        QString error;
        QVERIFY2(RegisterProject(ProjectName, {}, 3, &error, Now), qPrintable(error));
        QCOMPARE(readSchedule().keys(CodePage::encode(ProjectName)), QByteArrayList{"LastUploaded3"});
    }

    // The type is stored as it came, but -1 has no period to subtract from Now, so no LastUploaded
    // key appears.
    void frequencyOutsideTheListIsStoredAsGiven()
    {
        QString error;
        QVERIFY2(RegisterProject(ProjectName, {QStringLiteral("/a/one.txt")}, -1, &error, Now), qPrintable(error));
        QCOMPARE(value("ScheduleType0"), QByteArray("-1"));
        QCOMPARE(readSchedule().keys(CodePage::encode(ProjectName)),
                 (QByteArrayList{"NrFiles", "File0", "ScheduleType0"}));
    }

    // A damaged count neither loops for ever nor overwrites a waiting file.
    void damagedCountIsCappedByTheKeysPresent_data()
    {
        QTest::addColumn<QByteArray>("nrFiles");
        QTest::addColumn<QByteArray>("otherKey"); // beside File0 and File1
        QTest::addColumn<QByteArray>("expectedNrFiles");
        QTest::addColumn<QByteArray>("newKey");
        // File0 and File1 are present in every row. A count that is negative or no number works as
        // 0 here, so the new file gets number 0 and the count becomes 1.
        QTest::newRow("negative") << QByteArray("-5") << QByteArray() << QByteArray("1") << QByteArray("File0");
        // Two File keys are present, so the count is cut to 2: the new file becomes File2 and
        // NrFiles 3. Adding one to the stored number would not fit a 32-bit int.
        QTest::newRow("huge") << QByteArray("2147483647") << QByteArray() << QByteArray("3") << QByteArray("File2");
        QTest::newRow("text") << QByteArray("many") << QByteArray() << QByteArray("1") << QByteArray("File0");
        // "File 5" is no key of the list, so the bound stays at the keys written; a number too large for
        // any count lifts the bound to the count, and the new file goes there.
        QTest::newRow("key numbered with a blank")
            << QByteArray("9") << QByteArray("File 5=/a/five.txt") << QByteArray("3") << QByteArray("File2");
        // This is the greatest signed 64-bit number, so adding one to it would overflow. The
        // stored count of 5 is used instead: the new file becomes File5 and NrFiles 6.
        QTest::newRow("number at the 64-bit limit") << QByteArray("5") << QByteArray("File9223372036854775807=/a/z.txt")
                                                    << QByteArray("6") << QByteArray("File5");
    }
    void damagedCountIsCappedByTheKeysPresent()
    {
        QFETCH(QByteArray, nrFiles);
        QFETCH(QByteArray, otherKey);
        QFETCH(QByteArray, expectedNrFiles);
        QFETCH(QByteArray, newKey);
        QVERIFY(TextFile::writeBytes(scheduleFilePath(),
                                     "[" + CodePage::encode(ProjectName) + "]\r\nNrFiles=" + nrFiles +
                                         "\r\nFile0=/a/zero.txt\r\nFile1=/a/one.txt\r\n" + otherKey + "\r\n\r\n",
                                     nullptr));
        QElapsedTimer timer;
        timer.start();
        QString error;
        QVERIFY2(RegisterProject(ProjectName, {QStringLiteral("/a/new.txt")}, 0, &error, Now), qPrintable(error));
        // The limit catches a loop that runs up to the damaged count instead of stopping at the
        // keys present.
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(value(NrFiles), expectedNrFiles);
        QCOMPARE(value(newKey), QByteArray("/a/new.txt"));
        QCOMPARE(value("File1"), newKey == "File1" ? QByteArray("/a/new.txt") : QByteArray("/a/one.txt"));
    }

    // A count matched by one far-numbered key is read by the keys present, not by every number below
    // it (which took minutes): the far file is found and takes the new frequency.
    void farNumberedFileIsFoundWithoutCountingUpToIt()
    {
        // Count and highest key agree, 1999999999 + 1 = 2000000000, so the count is kept. Since
        // /a/far.txt is already listed, registering it changes its type and adds no entry.
        QVERIFY(TextFile::writeBytes(scheduleFilePath(),
                                     "[" + CodePage::encode(ProjectName) +
                                         "]\r\nNrFiles=2000000000\r\nFile0=/a/zero.txt\r\n"
                                         "File1999999999=/a/far.txt\r\n\r\n",
                                     nullptr));
        QString error;
        QVERIFY2(RegisterProject(ProjectName, {QStringLiteral("/a/far.txt")}, 2, &error, Now), qPrintable(error));
        QCOMPARE(value("ScheduleType1999999999"), QByteArray("2"));
        QCOMPARE(value(NrFiles), QByteArray("2000000000"));
        const IniDocument list = readSchedule();
        QCOMPARE(readCountedList(list, CodePage::encode(ProjectName), NrFiles, {File}).numbers,
                 (QList<qsizetype>{0, 1999999999}));
    }

    // The turn fails with this message and "schedule list" shows it.
    void lastUploadedNamesWhatCannotBeRead()
    {
        const IniDocument list = IniDocument::fromBytes("[P]\r\nLastUploaded1=45000,25\r\nLastUploaded2=soon\r\n\r\n");
        // Starting with a value shows that the first call clears it: a missing LastUploaded0 is no
        // failure but returns true with an empty optional. An unreadable value, as in the last
        // call, returns false.
        std::optional<double> days = 1.0;
        QString error;
        QVERIFY(readLastUploaded(list, "P", 0, QStringLiteral("/d/Schedule.ini"), &days, &error));
        QCOMPARE(days, std::nullopt);
        QVERIFY(readLastUploaded(list, "P", 1, QStringLiteral("/d/Schedule.ini"), &days, &error));
        QCOMPARE(days, std::optional<double>(45000.25));
        QVERIFY(!readLastUploaded(list, "P", 2, QStringLiteral("/d/Schedule.ini"), &days, &error));
        QCOMPARE(error, QStringLiteral("The value \"soon\" of LastUploaded2 in /d/Schedule.ini is not a valid date and "
                                       "time."));
    }

    void lockedListIsReportedAndLeftAlone()
    {
        QVERIFY(TextFile::writeBytes(scheduleFilePath(), "[/keep.prj]\r\nNrFiles=0\r\n\r\n", nullptr));
        // QLockFile refuses a lock that another object holds, even within one process, so this
        // object can play the other copy of the program.
        QLockFile other(scheduleFilePath() + QStringLiteral(".lock"));
        QVERIFY(other.tryLock(0));
        QString error;
        QVERIFY(!RegisterProject(ProjectName, {QStringLiteral("/a/one.txt")}, 0, &error, Now, 200));
        QVERIFY2(error.contains(QStringLiteral("another copy")), qPrintable(error));
        QVERIFY(!readSchedule().hasSection(CodePage::encode(ProjectName)));
        other.unlock();
        QVERIFY2(RegisterProject(ProjectName, {QStringLiteral("/a/one.txt")}, 0, &error, Now, 200), qPrintable(error));
        QVERIFY(!QFile::exists(scheduleFilePath() + QStringLiteral(".lock")));
    }

    // A copy killed between making the lock file and writing its owner into it leaves an empty file:
    // once it is old enough and nobody holds it, the next run takes the lock over; a fresh one or one
    // that is held is left alone.
    void abandonedEmptyLockIsTakenOver()
    {
        const QString lockPath = scheduleFilePath() + QStringLiteral(".lock");
        // A QVERIFY that fails inside the lambda returns from the lambda only; the failure is
        // recorded, but the test body goes on.
        const auto makeEmptyLock = [&](qint64 ageSeconds, const QByteArray& content = {}) {
            QFile file(lockPath);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(content), content.size());
            // Qt can set a file time only while the file is open. The age decides the outcome
            // below: 0 seconds counts as fresh, 60 seconds as abandoned.
            QVERIFY(
                file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        };
        QString error;
        makeEmptyLock(0);
        QVERIFY(!RegisterProject(ProjectName, {QStringLiteral("/a/one.txt")}, 0, &error, Now, 200));
        QVERIFY2(error.contains(QStringLiteral("another copy")), qPrintable(error));
        QVERIFY(QFile::exists(lockPath));

        makeEmptyLock(60);
        QVERIFY2(RegisterProject(ProjectName, {QStringLiteral("/a/one.txt")}, 0, &error, Now, 200), qPrintable(error));
        QVERIFY(!QFile::exists(lockPath));

        // Cut short while its owner was written: taken over as well.
        makeEmptyLock(60, "12");
        QVERIFY2(RegisterProject(ProjectName, {QStringLiteral("/a/two.txt")}, 0, &error, Now, 200), qPrintable(error));
        QVERIFY(readSchedule().hasSection(CodePage::encode(ProjectName)));
        QVERIFY(!QFile::exists(lockPath));
    }

    void unwritableListFailsWithTheFileName()
    {
        QTemporaryDir dir;
        const QByteArray home = qgetenv("QUORVEL_HOME");
        qputenv("QUORVEL_HOME", QFile::encodeName(dir.path() + QStringLiteral("/missing-folder")));
        QString error;
        const bool registered = RegisterProject(ProjectName, {QStringLiteral("/a/one.txt")}, 0, &error, Now, 200);
        // Put back before the checks, because a failing QVERIFY returns at once and would leave
        // the later tests with the missing folder.
        qputenv("QUORVEL_HOME", home);
        QVERIFY(!registered);
        QVERIFY2(error.contains(QStringLiteral("missing-folder")), qPrintable(error));
    }

    // The lock cannot be made where the data folder should be: the message gives the system's cause,
    // not a guess.
    void unmakeableLockSaysWhy()
    {
        QTemporaryDir dir;
        // A path below a regular file cannot be created, and the system reports that as "Not a
        // directory", a cause other than a lock held by someone else.
        const QString notAFolder = dir.filePath(QStringLiteral("data"));
        QVERIFY(TextFile::writeBytes(notAFolder, "a file", nullptr));
        ScheduleLock lock(notAFolder + QStringLiteral("/Schedule.ini"));
        QString error;
        QVERIFY(!lock.acquire(200, &error));
        QVERIFY2(error.contains(QStringLiteral("could not be created: Not a directory")), qPrintable(error));
    }

    void projectFtpSettings_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("proxyKind");
        QTest::addColumn<int>("proxyPort");
        QTest::addColumn<QString>("directory");
        // The C++ literal stands for web\pages; backslashes in the remote directory become
        // slashes. Keys that are absent or hold text fall back to port 21 and proxy port 0, as the
        // next rows show.
        QTest::newRow("plain") << QByteArray("Port=2121\r\nDirectory=web\\pages\r\n") << 2121 << 0 << 0 << "web/pages";
        QTest::newRow("absent keys") << QByteArray("Hostname=h\r\n") << 21 << 0 << 0 << "";
        QTest::newRow("hexadecimal port") << QByteArray("Port=0x15\r\n") << 21 << 0 << 0 << "";
        QTest::newRow("port that is text") << QByteArray("Port=abc\r\nProxyPort=x\r\n") << 21 << 0 << 0 << "";
        QTest::newRow("proxy Site") << QByteArray("UseProxy=1\r\nProxyType=2\r\nProxyPort=8021\r\n") << 21
                                    << int(ProxyKind::Site) << 8021 << "";
        // 258 is 256 + 2, so its low 8 bits are 2, the same type as in the row above.
        QTest::newRow("proxy type from its low 8 bits")
            << QByteArray("UseProxy=1\r\nProxyType=258\r\n") << 21 << int(ProxyKind::Site) << 0 << "";
        QTest::newRow("proxy type outside the list")
            << QByteArray("UseProxy=1\r\nProxyType=9\r\n") << 21 << int(ProxyKind::None) << 0 << "";
        QTest::newRow("proxy off") << QByteArray("UseProxy=0\r\nProxyType=5\r\n") << 21 << int(ProxyKind::None) << 0
                                   << "";
    }
    void projectFtpSettings()
    {
        QFETCH(QByteArray, section);
        QFETCH(int, port);
        QFETCH(int, proxyKind);
        QFETCH(int, proxyPort);
        QFETCH(QString, directory);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("site.prj"));
        QVERIFY(TextFile::writeBytes(path, "[FTPSpecific]\r\nUsername=me\r\nPassword=plain\r\n" + section, nullptr));
        FtpClientSettings settings;
        QString remote;
        QString error;
        QVERIFY2(ReadProjectFtpSettings(path, &settings, &remote, &error), qPrintable(error));
        QCOMPARE(settings.port, port);
        QCOMPARE(int(settings.proxyKind), proxyKind);
        QCOMPARE(settings.proxyPort, proxyPort);
        QCOMPARE(remote, directory);
        QCOMPARE(settings.username, QStringLiteral("me"));
        QCOMPARE(settings.password, QStringLiteral("plain")); // a plain password is read as it stands
    }

    void lineBreakInAPathIsRefused()
    {
        QString error;
        // Written as it stands, this path would end the File0 line and open a section of its own.
        // The call fails before anything reaches the disk, so not even an empty list exists
        // afterwards.
        QVERIFY(!RegisterProject(ProjectName, {QStringLiteral("/a/one.txt\r\n[evil]")}, 0, &error, Now));
        QVERIFY(!QFile::exists(scheduleFilePath()));
    }
};

// Supplies main() with a QCoreApplication and no GUI. The moc output is included after it because
// the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(ScheduleListTest)
#include "ScheduleListTest.moc"
