/*
 * Checks what single command lines print and which exit code they give: 0 when done, 1 when the
 * work failed, 2 for wrong usage. Most rows run through runCommand in the test's process; the last
 * test starts the built program to see its real exit code and streams. Three of the tests are
 * driven by tables, each filled by the slot of the same name ending in _data. The scheduled-run
 * test first asks autoArgumentIndex alone and runs the command line only where that finds an
 * argument.
 */
#include "AutoArgument.h"
#include "CommandRun.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The command line inside the test's process (CommandRun.h), and through the built program where the
// process is what is tested.
class CommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void showListsEverySettingWithoutPasswords();
    void showFailures_data();
    void showFailures();
    void helpAndVersion();
    void whichArgumentStartsTheScheduledRun_data();
    void whichArgumentStartsTheScheduledRun();
    void exitCodesAndStreamsOfTheProgram_data();
    void exitCodesAndStreamsOfTheProgram();
};

// Gives a copy of the full project a password, then compares everything show prints with a stored
// text, so a setting added, lost or moved is noticed.
void CommandsTest::showListsEverySettingWithoutPasswords()
{
    QTemporaryDir dir;
    QByteArray project = readFile(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/project/fixtures/full.prj"));
    QVERIFY(!project.isEmpty());
    // The newline in front limits this to the line that is just "Password=", leaving longer names
    // that end the same, and the "\r" to an empty value in a file with "\r\n" line ends.
    project.replace("\nPassword=\r", "\nPassword=hunter2\r");
    const QString path = dir.filePath(QStringLiteral("full.prj"));
    writeFile(path, project);
    const ProgramRun r = runCommand({QStringLiteral("show"), path});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.standardError, QByteArray());
    QCOMPARE(r.standardOutput, readFile(QStringLiteral(QUORVEL_TEST_DATA "/fixtures/full-show.txt")));
    // Holds the rule apart from the stored text, which could itself be renewed from output that
    // has the password in it.
    QVERIFY(!r.standardOutput.contains("hunter2"));
    QCOMPARE(readFile(path), project); // showing changes nothing
}

void CommandsTest::showFailures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // A part of the error text, not all of it, so the wording around it may change.
    QTest::addColumn<QByteArray>("inError");

    QTest::newRow("missing file") << QStringList{QStringLiteral("show"), QStringLiteral("/no/such/site.prj")} << 1
                                  << QByteArray("site.prj");
    // "." exists wherever the test runs, so this row reaches the check for a folder and not the
    // one for a missing file.
    QTest::newRow("a folder") << QStringList{QStringLiteral("show"), QStringLiteral(".")} << 1
                              << QByteArray("not a project file but a folder");
    // Too few and too many files are both wrong usage and give 2, while a file that cannot be read
    // gives 1.
    QTest::newRow("no file named") << QStringList{QStringLiteral("show")} << 2 << QByteArray("Usage");
    QTest::newRow("two files") << QStringList{QStringLiteral("show"), QStringLiteral("a"), QStringLiteral("b")} << 2
                               << QByteArray("Usage");
    // Two letters changed places, near enough to --json for the suggestion to be part of the
    // expected text.
    QTest::newRow("unknown option") << QStringList{QStringLiteral("show"), QStringLiteral("--jsno")} << 2
                                    << QByteArray("unknown option --jsno (did you mean --json?)");
    QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")} << 2 << QByteArray("unknown command");
    QTest::newRow("mistyped command") << QStringList{QStringLiteral("biuld"), QStringLiteral("x.prj")} << 2
                                      << QByteArray("unknown command \"biuld\" (did you mean build?)");
}

void CommandsTest::showFailures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, inError);
    const ProgramRun r = runCommand(arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.standardError.contains(inError), r.standardError.constData());
    // A failing command leaves standard output empty, so a script that reads it never takes an
    // error for a result.
    QCOMPARE(r.standardOutput, QByteArray());
}

void CommandsTest::helpAndVersion()
{
    const ProgramRun help = runCommand({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.standardOutput.contains("quorvel show PROJECT.prj"));
    const ProgramRun version = runCommand({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    // Only the beginning is checked here; the "done" row of the program's test compares the line
    // with its version.
    QVERIFY(version.standardOutput.startsWith("quorvel "));
}

// Only an argument that is "/auto" (any case), or begins with it and names no file, asks for the
// scheduled run, and never beside --help or --version. A run, without a Schedule.ini, ends at once.
void CommandsTest::whichArgumentStartsTheScheduledRun_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The place of the argument in the list, counted from 0, or -1 when no scheduled run is asked
    // for.
    QTest::addColumn<int>("index");

    QTest::newRow("/auto") << QStringList{QStringLiteral("/auto")} << 0;
    // "x" is at 0, so the argument found is at 1: it need not come first.
    QTest::newRow("any case, after others") << QStringList{QStringLiteral("x"), QStringLiteral("/AuTo")} << 1;
    // Relies on there being no file /AutoUpload on the machine that runs the test.
    QTest::newRow("a prefix that is no file") << QStringList{QStringLiteral("/AutoUpload")} << 0;
    // The text has to begin the argument: here "/AUTO" comes after the "x", and in the next row
    // after the "~".
    QTest::newRow("a path holding it") << QStringList{QStringLiteral("x/AUTOrun")} << -1;
    QTest::newRow("a project under /autoblog") << QStringList{QStringLiteral("~/autoblog/site.prj")} << -1;
    QTest::newRow("with --help after") << QStringList{QStringLiteral("/auto"), QStringLiteral("--help")} << -1;
    QTest::newRow("with --help before") << QStringList{QStringLiteral("--help"), QStringLiteral("/auto")} << -1;
    QTest::newRow("with --version") << QStringList{QStringLiteral("--version"), QStringLiteral("/auto")} << -1;
    QTest::newRow("with -V") << QStringList{QStringLiteral("/auto"), QStringLiteral("-V")} << -1;
    // After a command's name "/auto" is that command's own operand, here the file to show.
    QTest::newRow("a command's argument") << QStringList{QStringLiteral("show"), QStringLiteral("/auto")} << -1;
}

void CommandsTest::whichArgumentStartsTheScheduledRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, index);
    // The table holds an int, and QCOMPARE wants both sides of one type, hence the conversion.
    QCOMPARE(autoArgumentIndex(arguments), qsizetype(index));
    // The rows with -1 end here, as their command lines would do something other than a scheduled
    // run.
    if (index < 0) {
        return;
    }
    // QUORVEL_HOME comes from the environment the test is started with. An Errors.txt left there
    // by an earlier row or run is removed, so each run begins without one.
    const QString errors = QDir(qEnvironmentVariable("QUORVEL_HOME")).filePath(QStringLiteral("Errors.txt"));
    QFile::remove(errors);
    const ProgramRun r = runCommand(arguments);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.standardError.contains("Scheduled run: 0 project(s)"), r.standardError.constData());
}

// What a shell or a scheduler sees of the program itself: its exit code, and each text on its stream.
void CommandsTest::exitCodesAndStreamsOfTheProgram_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Standard output is compared whole, the error text only searched for a part.
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("inError");

    QTest::newRow("done") << QStringList{QStringLiteral("--version")} << 0
                          << QByteArray("quorvel " QUORVEL_VERSION "\n") << QByteArray();
    QTest::newRow("failed") << QStringList{QStringLiteral("show"), QStringLiteral("/no/such/site.prj")} << 1
                            << QByteArray() << QByteArray("site.prj");
    QTest::newRow("wrong usage") << QStringList{QStringLiteral("frobnicate")} << 2 << QByteArray()
                                 << QByteArray("unknown command");
}

void CommandsTest::exitCodesAndStreamsOfTheProgram()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, inError);
    // runQuorvel starts the built program, so this also covers the way from main() to the exit
    // code, which runCommand leaves out.
    const ProgramRun r = runQuorvel(arguments);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.standardOutput, output);
    QVERIFY2(r.standardError.contains(inError), r.standardError.constData());
}

QTEST_GUILESS_MAIN(CommandsTest)
#include "CommandsTest.moc"
