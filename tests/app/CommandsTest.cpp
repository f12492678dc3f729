#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Result
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Result run(const QStringList& arguments)
{
    QProcess p;
    p.setProgram(QStringLiteral(QUORVEL_PROGRAM));
    p.setArguments(arguments);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class CommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void showListsEverySettingWithoutPasswords();
    void showFailures_data();
    void showFailures();
    void helpAndVersion();
    void autoInsideAnArgumentStartsTheScheduledRun();
};

void CommandsTest::showListsEverySettingWithoutPasswords()
{
    QTemporaryDir dir;
    QByteArray project = readFile(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/project/fixtures/full.prj"));
    QVERIFY(!project.isEmpty());
    project.replace("\nPassword=\r", "\nPassword=hunter2\r");
    const QString path = dir.filePath(QStringLiteral("full.prj"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(project);
    }
    const Result r = run({QStringLiteral("show"), path});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.out, readFile(QStringLiteral(QUORVEL_TEST_DATA "/fixtures/full-show.txt")));
    QVERIFY(!r.out.contains("hunter2"));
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
    const Result r = run(arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(inError), r.err.constData());
    QCOMPARE(r.out, QByteArray());
}

void CommandsTest::helpAndVersion()
{
    const Result help = run({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains("quorvel show PROJECT.prj"));
    const Result version = run({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QVERIFY(version.out.startsWith("quorvel "));
}

// "/auto" anywhere inside an argument asks for the scheduled run, which without a Schedule.ini ends at
// once and leaves an empty Errors.txt.
void CommandsTest::autoInsideAnArgumentStartsTheScheduledRun()
{
    const QString errors = QDir(qEnvironmentVariable("QUORVEL_HOME")).filePath(QStringLiteral("Errors.txt"));
    QFile::remove(errors);
    const Result r = run({QStringLiteral("x/AUTOrun")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(QFileInfo::exists(errors));
    QCOMPARE(QFileInfo(errors).size(), 0);
}

QTEST_GUILESS_MAIN(CommandsTest)
#include "CommandsTest.moc"
