/*
 * Drives the schedule commands from their arguments to their results: exit code, printed text and
 * the files left behind. Two ways in share one private set of folders: in-process calls read the
 * environment that the one-time setup puts into this process, while child runs get the same
 * folders passed explicitly, plus switches for the fake tools. The fake tools write their log and
 * table into the private home, and the tests read them back from there. The data and home folders
 * are emptied before each test function and each data row, so no test may count on what another
 * one left in them.
 */
#include "CommandRun.h"
#include "PrivateRun.h"
#include "ScheduleTime.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// "quorvel schedule": the list, removing a project, and the timer that starts "quorvel /auto". Every
// run has a private QUORVEL_HOME, HOME and XDG_CONFIG_HOME, and fake "systemctl" and "crontab" first on
// PATH, so the real user's units and crontab are never touched. The list and its refusals run inside
// the test's process, which takes that environment for the whole test; the timer is installed by the
// program, whose own path it names.
class ScheduleCommandsTest : public QObject
{
    Q_OBJECT

private:
    // Holds the fake tools, the project files and the two folders below. It lives as long as the
    // test object, so what a test writes directly into it stays for the tests that follow; only
    // data and home are emptied in between.
    QTemporaryDir dir;
    QString data; // QUORVEL_HOME
    QString home;

    // Takes no extra environment: the command sees what initTestCase() put into this process. A
    // test that has to switch a fake tool's behaviour must use run() instead.
    ProgramRun runHere(const QStringList& arguments)
    {
        return runCommand(QStringList{QStringLiteral("schedule")} + arguments);
    }
    // Starts the program as a child. The entries in environment come after the fixed ones and are
    // how a test sets FAKE_USER_MANAGER or FAKE_CRONTAB_BROKEN for this one run; without them the
    // fake systemctl reports no user manager and the fake crontab works.
    ProgramRun run(const QStringList& arguments, const QStringList& environment = {})
    {
        PrivateRunSetup setup;
        setup.home = home;
        // The folder of fake tools stands before the inherited PATH, so "systemctl" and "crontab"
        // resolve to the scripts, while the scripts themselves still find cat and the shell's
        // other tools.
        setup.environment = QStringList{QStringLiteral("QUORVEL_HOME=") + data,
                                        QStringLiteral("PATH=") + dir.filePath(QStringLiteral("bin")) + u':' +
                                            qEnvironmentVariable("PATH")} +
                            environment;
        return runPrivately(setup, QStringList{QStringLiteral("schedule")} + arguments);
    }
    QString schedulePath() const { return data + QStringLiteral("/Schedule.ini"); }
    // Path of a unit file in the private home. An empty name gives the folder itself, which
    // systemdTimer() uses to check that the folder outlives its units.
    QString unit(const char* name) const
    {
        return home + QStringLiteral("/.config/systemd/user/") + QLatin1String(name);
    }
    // Reads the fake tool's store directly instead of calling "crontab -l", so the check also
    // works in a test where that call is made to fail.
    QByteArray crontab() const { return readFile(home + QStringLiteral("/crontab")); }
    // An OLE date counts in days, so days are subtracted from it directly and fractions work: 0.5
    // would be twelve hours ago. The result is the text that a LastUploaded key holds.
    static QByteArray daysAgo(double days)
    {
        return ScheduleTime::formatTimeValue(ScheduleTime::toOleDate(QDateTime::currentDateTime()) - days);
    }

private slots:
    void initTestCase();
    // Qt Test calls this before each test function and again before each row of a data-driven one.
    void init();
    void listCountsDown();
    void listReportsDamage_data();
    void listReportsDamage();
    void listNamesAnUnreadableList();
    void removeDropsOneProject();
    void systemdTimer();
    void systemdUnitsNotOursAreLeftAlone();
    void cronKeepsTheUsersLines_data();
    void cronKeepsTheUsersLines();
    void cronLineRunsTheScheduledRun();
    void unreadableCrontabIsNeverWritten();
    void automaticChoice();
    void usageErrors_data();
    void usageErrors();
};

// Runs once, before the first init(). It only names the data and home folders; init() creates
// them, so nothing may be written into them here.
void ScheduleCommandsTest::initTestCase()
{
    QVERIFY(dir.isValid());
    // Records every call; "show-environment" answers like a running user manager only when asked to.
    writeExecutable(dir.filePath(QStringLiteral("bin/systemctl")),
                    "#!/bin/sh\necho \"$*\" >> \"$HOME/systemctl.log\"\n"
                    "case \"$*\" in *show-environment*) [ \"$FAKE_USER_MANAGER\" = running ] || "
                    "{ echo 'Failed to connect to bus' >&2; exit 1; } ;; esac\nexit 0\n");
    // Keeps the table in $HOME/crontab, as crontab(1) does for "-l" and "crontab FILE".
    writeExecutable(dir.filePath(QStringLiteral("bin/crontab")),
                    "#!/bin/sh\nstore=\"$HOME/crontab\"\ncase \"$1\" in\n"
                    "-l) [ -z \"$FAKE_CRONTAB_BROKEN\" ] || { echo 'crontab: cannot read the table' >&2; exit 2; }\n"
                    "    [ -f \"$store\" ] || { echo 'no crontab for tester' >&2; exit 1; }\n    cat \"$store\" ;;\n"
                    "-*) exit 2 ;;\n*) cat \"$1\" > \"$store\" ;;\nesac\n");
    data = dir.filePath(QStringLiteral("data"));
    home = dir.filePath(QStringLiteral("home"));
    // These variables are for runHere(), whose command runs in this process. They are never
    // restored, so everything started later from this process inherits them unless it is given an
    // environment of its own.
    qputenv("QUORVEL_HOME", QFile::encodeName(data));
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))) + ':' + qgetenv("PATH"));
}

// Gives every test and row an empty data folder and an empty home, which also clears the schedule,
// the units, the fake crontab and the systemctl log. The log check in systemdTimer() therefore
// sees only calls made by that test.
void ScheduleCommandsTest::init()
{
    QDir(data).removeRecursively();
    QDir(home).removeRecursively();
    QVERIFY(QDir().mkpath(data));
    QVERIFY(QDir().mkpath(home));
}

// LastUploaded is numbered by frequency, not by file. Files 0 and 1 have type 2 (weekly) and file
// 2 has type 0 (daily), so LastUploaded2, one day old, governs the two weekly files, and
// LastUploaded0, two days old, makes the daily one due.
void ScheduleCommandsTest::listCountsDown()
{
    const QString project = dir.filePath(QStringLiteral("site.prj"));
    // The project file has to exist, or the list would report it as missing and the check for
    // "missing" further down would fail.
    writeFile(project, "[ProjectSpecific]\r\n");
    writeFile(schedulePath(),
              "[" + project.toUtf8() +
                  "]\r\nNrFiles=3\r\nFile0=/a/one.txt\r\nScheduleType0=2\r\nFile1=/a/two.txt\r\n"
                  "ScheduleType1=2\r\nFile2=/a/three.txt\r\nScheduleType2=0\r\nLastUploaded2=" +
                  daysAgo(1) + "\r\nLastUploaded0=" + daysAgo(2) +
                  "\r\nTotalUploaded=2\r\nAlreadyUploadedTXT0=/a/x.txt\r\nAlreadyUploadedTXT1=/a/y.txt\r\n");
    const QByteArray before = readFile(schedulePath());
    const ProgramRun r = runHere({QStringLiteral("list")});
    QCOMPARE(r.exitCode, 0);
    const QString out = r.outputText();
    QVERIFY2(out.contains(project + QStringLiteral("\n  3 waiting, 2 published\n")), qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("  Daily: 1 waiting, due now")), qPrintable(out));
    // Weekly is due 6.95 days after its last pick: 5 d 22 h 48 min from now.
    const QDateTime due = QDateTime::currentDateTime().addSecs(qint64((6.95 - 1) * 86400));
    // The text stops at the tens digit of the minutes: 5.95 days are 5 d 22 h 48 min, and the
    // moments that pass between writing the list and reading it may turn 48 into 47.
    QVERIFY2(out.contains(QLatin1String("  Weekly: 2 waiting, due in 5 d 22 h 4")), qPrintable(out));
    // Only the date and the hour are compared, since the expected moment is computed after the run
    // and its minutes may differ from the printed ones.
    QVERIFY2(out.contains(due.toString(QStringLiteral("yyyy-MM-dd HH:"))), qPrintable(out));
    QVERIFY(!out.contains(QLatin1String("missing")));
    QCOMPARE(readFile(schedulePath()), before); // listing changes nothing
}

// Each row gives the raw bytes of the list and a piece of text the output must hold. Damage in a
// list is something to report, so every row expects a successful exit.
void ScheduleCommandsTest::listReportsDamage_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("inOutput");

    // Empty content stands for no file at all: the test function then writes nothing.
    QTest::newRow("no list") << QByteArray() << QStringLiteral("No project is scheduled.");
    // QByteArrayLiteral takes its length from the literal. The plain constructor from a C string
    // would stop at the first NUL, which here is the very first byte, and the row would turn into
    // "no list".
    QTest::newRow("binary") << QByteArrayLiteral("\x00\xff[\x01]\r\n=\x1a\r\n[P]\r\n\x00=\x00\r\n")
                            << QStringLiteral("P\n  the project file is missing");
    // The count claims 2147483647 files but only File0 exists, so the list has to stop at the
    // entries really there. ScheduleType0 is absent too, and the file is expected to count as
    // daily.
    QTest::newRow("huge count") << QByteArray("[P]\r\nNrFiles=2147483647\r\nFile0=a\r\nLastUploaded0=1\r\n")
                                << QStringLiteral("  1 waiting, 0 published\n  Daily: 1 waiting, due now");
    // A count below zero is expected to read as none, even though File0 is present.
    QTest::newRow("negative count") << QByteArray("[P]\r\nNrFiles=-5\r\nFile0=a\r\nTotalUploaded=-1\r\n")
                                    << QStringLiteral("  0 waiting, 0 published");
    QTest::newRow("bad time") << QByteArray("[P]\r\nNrFiles=1\r\nFile0=a\r\nScheduleType0=1\r\nLastUploaded1=soon\r\n")
                              << QStringLiteral("Twice A Week: 1 waiting, every run fails this project: The value "
                                                "\"soon\" of LastUploaded1 in ");
    // A key that is present but empty is a bad value that fails the project. The last row, where
    // the key is absent, expects "never due" instead; the two cases must stay apart.
    QTest::newRow("empty time") << QByteArray("[P]\r\nNrFiles=1\r\nFile0=a\r\nLastUploaded0=\r\n")
                                << QStringLiteral("Daily: 1 waiting, every run fails this project: The value \"\" of");
    // 1e300 is a valid number, so it does not fail as "soon" does, but no calendar date can hold
    // it. The expected message differs for that reason.
    QTest::newRow("time beyond dates") << QByteArray("[P]\r\nNrFiles=1\r\nFile0=a\r\nLastUploaded0=1e300\r\n")
                                       << QStringLiteral("never due (LastUploaded0 lies beyond any date)");
    // A type of 7 belongs to no frequency, so the file is reported on a line of its own instead of
    // under one of the frequencies.
    QTest::newRow("type outside") << QByteArray("[P]\r\nNrFiles=1\r\nFile0=a\r\nScheduleType0=7\r\n")
                                  << QStringLiteral("1 waiting with no valid frequency: never published");
    QTest::newRow("never picked") << QByteArray("[P]\r\nNrFiles=1\r\nFile0=a\r\n")
                                  << QStringLiteral("never due (no LastUploaded0");
}

void ScheduleCommandsTest::listReportsDamage()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, inOutput);
    if (!content.isEmpty()) {
        writeFile(schedulePath(), content);
    }
    const ProgramRun r = runHere({QStringLiteral("list")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.outputText().contains(inOutput), qPrintable(r.outputText()));
}

void ScheduleCommandsTest::listNamesAnUnreadableList()
{
    // A folder of that name makes the list exist and yet be unreadable, even for root, which a
    // change of permissions would not. A list that is merely absent is no error, as the "no list"
    // row shows.
    QVERIFY(QDir().mkpath(schedulePath())); // a folder where the file belongs
    const ProgramRun r = runHere({QStringLiteral("list")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.errorText().contains(QLatin1String("Schedule.ini")), qPrintable(r.errorText()));
}

void ScheduleCommandsTest::removeDropsOneProject()
{
    const QString project = dir.filePath(QStringLiteral("site.prj"));
    // The second section is kept as exact bytes, closing blank line included, because the file
    // left after the removal is compared with it as a whole.
    const QByteArray other = "[/elsewhere/other.prj]\r\nNrFiles=1\r\nFile0=/b/one.txt\r\nScheduleType0=3\r\n\r\n";
    writeFile(schedulePath(), "[" + project.toUtf8() + "]\r\nNrFiles=1\r\nFile0=/a/one.txt\r\n\r\n" + other);

    // An unknown project is refused, and the message names the projects that are registered. This
    // runs first, so the removal below also shows that the refusal left the list usable.
    const ProgramRun missing = runHere({QStringLiteral("remove"), QStringLiteral("/nowhere/site.prj")});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.errorText().contains(QLatin1String("/elsewhere/other.prj")), qPrintable(missing.errorText()));

    const ProgramRun removed = runHere({QStringLiteral("remove"), project});
    QCOMPARE(removed.exitCode, 0);
    QCOMPARE(readFile(schedulePath()), other);
    // The lock beside the list must be gone once the command has ended.
    QVERIFY(!QFileInfo::exists(schedulePath() + QStringLiteral(".lock")));
}

// Goes through the whole life of the units in one test: installed with a user manager running,
// removed, then installed without one. The order matters, since the last part expects to write the
// units afresh into the folder the removal left.
void ScheduleCommandsTest::systemdTimer()
{
    const QStringList manager = {QStringLiteral("FAKE_USER_MANAGER=running")};
    const ProgramRun installed =
        run({QStringLiteral("install"), QStringLiteral("--systemd"), QStringLiteral("--every"), QStringLiteral("6")},
            manager);
    QCOMPARE(installed.exitCode, 0);
    const QByteArray service = readFile(unit("quorvel-auto.service"));
    const QByteArray timer = readFile(unit("quorvel-auto.timer"));
    QVERIFY2(service.contains("ExecStart=\"" QUORVEL_PROGRAM "\" /auto\n"), service.constData());
    QVERIFY(
        service.contains(QByteArray("Environment=\"QUORVEL_HOME=" + QDir::toNativeSeparators(data).toUtf8() + "\"\n")));
    QVERIFY(service.contains(QByteArray("Environment=\"XDG_CONFIG_HOME=" + home.toUtf8() + "/.config\"\n")));
    // "--every 6" becomes 00/6 in the hour field: from midnight on, every sixth hour, that is 0,
    // 6, 12 and 18.
    QVERIFY(timer.contains("OnCalendar=*-*-* 00/6:00:00\n"));
    const QByteArray log = readFile(home + QStringLiteral("/systemctl.log"));
    // The fake logs one line per call, so this text also proves the order: the manager has to
    // reload its unit files before it can enable a timer that was just written.
    QVERIFY2(log.contains("--user daemon-reload\n--user enable --now quorvel-auto.timer\n"), log.constData());

    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    // The real systemd-analyze checks the syntax where it is installed. Where it is not, the test
    // goes on and reports the gap only at its end.
    if (!analyze.isEmpty()) {
        QProcess verify;
        verify.start(analyze, {QStringLiteral("verify"), unit("quorvel-auto.timer"), unit("quorvel-auto.service")});
        QVERIFY(verify.waitForFinished(60000));
        QVERIFY2(verify.exitCode() == 0, verify.readAllStandardError().constData());
    }

    const ProgramRun uninstalled = run({QStringLiteral("uninstall")}, manager);
    QCOMPARE(uninstalled.exitCode, 0);
    QVERIFY(!QFileInfo::exists(unit("quorvel-auto.service")));
    QVERIFY(!QFileInfo::exists(unit("quorvel-auto.timer")));
    QVERIFY(readFile(home + QStringLiteral("/systemctl.log")).contains("--user disable --now quorvel-auto.timer\n"));
    QVERIFY(QFileInfo::exists(unit(""))); // the folder stays: it may hold the user's own units

    // Without a user manager the units are written, and the command says they still need enabling.
    const ProgramRun offline = run({QStringLiteral("install"), QStringLiteral("--systemd")});
    // Exit code 1 although the units were written, because the timer does not run yet.
    QCOMPARE(offline.exitCode, 1);
    QVERIFY2(offline.errorText().contains(QLatin1String("systemctl --user enable --now quorvel-auto.timer")),
             qPrintable(offline.errorText()));
    // Without "--every" the timer starts every hour, written as 00/1.
    QVERIFY(readFile(unit("quorvel-auto.timer")).contains("OnCalendar=*-*-* 00/1:00:00\n"));
    // QSKIP leaves the function at once, so it stands last: all other checks have already run by
    // then.
    if (analyze.isEmpty()) {
        QSKIP("systemd-analyze is not installed (Debian package systemd): the units were not verified");
    }
}

// Install and uninstall must both keep their hands off a unit of the same name that someone else
// wrote: the first refuses, the second succeeds without touching it.
void ScheduleCommandsTest::systemdUnitsNotOursAreLeftAlone()
{
    writeFile(unit("quorvel-auto.timer"), "[Timer]\nOnCalendar=daily\n");
    const ProgramRun installed =
        run({QStringLiteral("install"), QStringLiteral("--systemd")}, {QStringLiteral("FAKE_USER_MANAGER=running")});
    QCOMPARE(installed.exitCode, 1);
    QVERIFY2(installed.errorText().contains(QLatin1String("not written by quorvel")),
             qPrintable(installed.errorText()));
    // The service file did not exist and would have been free to write. Its absence shows that a
    // refusal over one unit leaves no half-made pair behind.
    QVERIFY(!QFileInfo::exists(unit("quorvel-auto.service")));
    QCOMPARE(run({QStringLiteral("uninstall"), QStringLiteral("--systemd")}).exitCode, 0);
    QCOMPARE(readFile(unit("quorvel-auto.timer")), QByteArray("[Timer]\nOnCalendar=daily\n"));
}

void ScheduleCommandsTest::cronKeepsTheUsersLines_data()
{
    QTest::addColumn<QByteArray>("before"); // "-" for no crontab at all

    QTest::newRow("no crontab") << QByteArray("-");
    // An empty table differs from none: the fake prints nothing and succeeds for the first, but
    // for the second fails with "no crontab", as the real tool does.
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("lines") << QByteArray("MAILTO=me@example.com\n# my backup\n5 4 * * * /usr/bin/backup --all\n");
    // A last line without a line end needs one added before the new line, or the two would run
    // together into one broken entry.
    QTest::newRow("no line end") << QByteArray("@reboot /usr/bin/true");
}

void ScheduleCommandsTest::cronKeepsTheUsersLines()
{
    QFETCH(QByteArray, before);
    if (before != "-") {
        writeFile(home + QStringLiteral("/crontab"), before);
    }
    const ProgramRun first = run({QStringLiteral("install"), QStringLiteral("--cron"), QStringLiteral("--every=2")});
    QCOMPARE(first.exitCode, 0);
    const QByteArray kept = before == "-" ? QByteArray() : before;
    QByteArray installed = crontab();
    QVERIFY2(installed.startsWith(kept), installed.constData());
    // Skips the user's own text and, where it lacked a line end, the one that was added. For
    // "@reboot /usr/bin/true", 21 characters long, the new line starts at offset 22.
    const QByteArray ours = installed.mid(kept.size() + (kept.isEmpty() || kept.endsWith('\n') ? 0 : 1));
    // The session's data folder and config folder (the password key) go with it.
    QVERIFY2(ours.startsWith(QByteArray("0 */2 * * * QUORVEL_HOME='" + data.toUtf8() + "' XDG_CONFIG_HOME='" +
                                        home.toUtf8() + "/.config' '" QUORVEL_PROGRAM "' /auto ")),
             ours.constData());
    QCOMPARE(ours.count('\n'), 1);

    // Installing again replaces the line; uninstalling gives back exactly the user's table.
    QCOMPARE(run({QStringLiteral("install"), QStringLiteral("--cron")}).exitCode, 0);
    installed = crontab();
    QCOMPARE(installed.count("quorvel-auto"), 1);
    QVERIFY(installed.contains("\n0 * * * * QUORVEL_HOME=") || installed.startsWith("0 * * * * QUORVEL_HOME="));
    const ProgramRun removed = run({QStringLiteral("uninstall"), QStringLiteral("--cron")});
    QCOMPARE(removed.exitCode, 0);
    // The table comes back as it was, except that a line end added to an unfinished last line
    // stays.
    QCOMPARE(crontab(), kept.isEmpty() || kept.endsWith('\n') ? kept : kept + '\n');
    QCOMPARE(run({QStringLiteral("uninstall")}).outputText(),
             QStringLiteral("Nothing to remove: no timer of quorvel is installed.\n"));
}

// The line runs as cron runs it (through sh): the scheduled run starts, with the data folder of the
// install, and logs there that the one project registered is missing.
void ScheduleCommandsTest::cronLineRunsTheScheduledRun()
{
    QCOMPARE(run({QStringLiteral("install"), QStringLiteral("--cron")}).exitCode, 0);
    const QByteArray line = crontab().trimmed();
    // Drops the five time fields, as cron does before it hands over the rest. Joining with single
    // spaces restores the command exactly, because split() keeps an empty part for each doubled
    // space.
    const QByteArray commandPart = line.split(' ').mid(5).join(' ');
    QFile::remove(data + QStringLiteral("/Errors.txt"));
    writeFile(data + QStringLiteral("/Schedule.ini"), "[/nowhere/gone.prj]\r\nNrFiles=1\r\nFile0=/x.txt\r\n\r\n");
    // A failed check returns from the function early; the guard removes the list on that way out
    // too.
    const auto removeList = qScopeGuard([this] { QFile::remove(data + QStringLiteral("/Schedule.ini")); });
    QProcess shell;
    shell.setProcessEnvironment(QProcessEnvironment()); // cron gives next to no environment
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(commandPart)});
    QVERIFY(shell.waitForFinished(60000));
    // The run starts but fails over the missing project. With an empty environment, only the
    // QUORVEL_HOME written in the line can lead its log into this data folder.
    QCOMPARE(shell.exitCode(), 1);
    QVERIFY(readFile(data + QStringLiteral("/Errors.txt")).contains("/nowhere/gone.prj"));
}

void ScheduleCommandsTest::unreadableCrontabIsNeverWritten()
{
    const QByteArray before = "5 4 * * * /usr/bin/backup\n";
    writeFile(home + QStringLiteral("/crontab"), before);
    // Makes "crontab -l" exit with 2 and a message, unlike the 1 of a user without a table. Taking
    // this failure for an empty table would overwrite the user's lines at the next write.
    const QStringList broken = {QStringLiteral("FAKE_CRONTAB_BROKEN=1")};
    const ProgramRun install = run({QStringLiteral("install"), QStringLiteral("--cron")}, broken);
    QCOMPARE(install.exitCode, 1);
    QVERIFY2(install.errorText().contains(QLatin1String("cannot read the table")), qPrintable(install.errorText()));
    QCOMPARE(run({QStringLiteral("uninstall"), QStringLiteral("--cron")}, broken).exitCode, 1);
    QCOMPARE(crontab(), before);
}

// With no kind given, install goes by whether a user manager answers: without one it adds a
// crontab line, with one it writes the units.
void ScheduleCommandsTest::automaticChoice()
{
    const ProgramRun cron = run({QStringLiteral("install")});
    QCOMPARE(cron.exitCode, 0);
    QVERIFY2(cron.outputText().startsWith(QLatin1String("Added to your crontab")), qPrintable(cron.outputText()));
    QVERIFY(!QFileInfo::exists(unit("quorvel-auto.timer")));

    const ProgramRun systemd = run({QStringLiteral("install")}, {QStringLiteral("FAKE_USER_MANAGER=running")});
    QCOMPARE(systemd.exitCode, 0);
    QVERIFY(QFileInfo::exists(unit("quorvel-auto.timer")));

    // Uninstall without a kind removes both.
    const ProgramRun both = run({QStringLiteral("uninstall")}, {QStringLiteral("FAKE_USER_MANAGER=running")});
    QCOMPARE(both.exitCode, 0);
    QVERIFY(!QFileInfo::exists(unit("quorvel-auto.timer")));
    QVERIFY(!crontab().contains("quorvel"));
}

void ScheduleCommandsTest::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("unknown action") << QStringList{QStringLiteral("frobnicate")};
    QTest::newRow("list with a file") << QStringList{QStringLiteral("list"), QStringLiteral("x.prj")};
    QTest::newRow("remove without a file") << QStringList{QStringLiteral("remove")};
    // The interval is refused on both sides, 0 and 25, and in both spellings, as a separate
    // argument and after "=".
    QTest::newRow("every 0") << QStringList{QStringLiteral("install"), QStringLiteral("--every"), QStringLiteral("0")};
    QTest::newRow("every 25") << QStringList{QStringLiteral("install"), QStringLiteral("--every=25")};
    QTest::newRow("both kinds") << QStringList{QStringLiteral("install"), QStringLiteral("--cron"),
                                               QStringLiteral("--systemd")};
    QTest::newRow("every on uninstall") << QStringList{QStringLiteral("uninstall"), QStringLiteral("--every=2")};
}

void ScheduleCommandsTest::usageErrors()
{
    QFETCH(QStringList, arguments);
    const ProgramRun r = runHere(arguments);
    // A wrong call exits with 2, which keeps it apart from the 1 of a command that was understood
    // but failed.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.errorText().contains(QLatin1String("Usage: quorvel schedule")), qPrintable(r.errorText()));
    QVERIFY(!QFileInfo::exists(home + QStringLiteral("/crontab")));
    QVERIFY(!QFileInfo::exists(unit("quorvel-auto.timer")));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(ScheduleCommandsTest)
#include "ScheduleCommandsTest.moc"
