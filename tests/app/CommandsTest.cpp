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
    void autoInsideAnArgumentStartsTheScheduledRun();
    void exitCodesAndStreamsOfTheProgram_data();
    void exitCodesAndStreamsOfTheProgram();
};

void CommandsTest::showListsEverySettingWithoutPasswords()
{
    QTemporaryDir dir;
    QByteArray project = readFile(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/project/fixtures/full.prj"));
    QVERIFY(!project.isEmpty());
    project.replace("\nPassword=\r", "\nPassword=hunter2\r");
    const QString path = dir.filePath(QStringLiteral("full.prj"));
    writeFile(path, project);
    const ProgramRun r = runCommand({QStringLiteral("show"), path});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.standardError, QByteArray());
    QCOMPARE(r.standardOutput, readFile(QStringLiteral(QUORVEL_TEST_DATA "/fixtures/full-show.txt")));
    QVERIFY(!r.standardOutput.contains("hunter2"));
    QCOMPARE(readFile(path), project); // showing changes nothing
}

void CommandsTest::showFailures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("inError");

    QTest::newRow("missing file") << QStringList{QStringLiteral("show"), QStringLiteral("/no/such/site.prj")} << 1
                                  << QByteArray("site.prj");
    QTest::newRow("a folder") << QStringList{QStringLiteral("show"), QStringLiteral(".")} << 1
                              << QByteArray("Warning: ");
    QTest::newRow("no file named") << QStringList{QStringLiteral("show")} << 2 << QByteArray("Usage");
    QTest::newRow("two files") << QStringList{QStringLiteral("show"), QStringLiteral("a"), QStringLiteral("b")} << 2
                               << QByteArray("Usage");
    QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")} << 2 << QByteArray("unknown command");
}

void CommandsTest::showFailures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, inError);
    const ProgramRun r = runCommand(arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.standardError.contains(inError), r.standardError.constData());
    QCOMPARE(r.standardOutput, QByteArray());
}

void CommandsTest::helpAndVersion()
{
    const ProgramRun help = runCommand({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.standardOutput.contains("quorvel show PROJECT.prj"));
    const ProgramRun version = runCommand({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QVERIFY(version.standardOutput.startsWith("quorvel "));
}

// "/auto" anywhere inside an argument asks for the scheduled run, which without a Schedule.ini ends at
// once and leaves an empty Errors.txt.
void CommandsTest::autoInsideAnArgumentStartsTheScheduledRun()
{
    const QString errors = QDir(qEnvironmentVariable("QUORVEL_HOME")).filePath(QStringLiteral("Errors.txt"));
    QFile::remove(errors);
    const ProgramRun r = runCommand({QStringLiteral("x/AUTOrun")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(QFileInfo::exists(errors));
    QCOMPARE(QFileInfo(errors).size(), 0);
}

// What a shell or a scheduler sees of the program itself: its exit code, and each text on its stream.
void CommandsTest::exitCodesAndStreamsOfTheProgram_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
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
    const ProgramRun r = runQuorvel(arguments);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.standardOutput, output);
    QVERIFY2(r.standardError.contains(inError), r.standardError.constData());
}

QTEST_GUILESS_MAIN(CommandsTest)
#include "CommandsTest.moc"
