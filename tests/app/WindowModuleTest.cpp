#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The window is a module the program loads only when the window is wanted: the built program opens it
// from beside itself, and a copy of the program without it still runs every command and says plainly
// why the window cannot open.
class WindowModuleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theBuiltProgramOpensItsWindow();
    void commandsRunWithoutTheModule();
    void windowWithoutAWorkingModule_data();
    void windowWithoutAWorkingModule();

private:
    QTemporaryDir m_folder;
    QString m_bin;  // as the program sees its own folder: every symbolic link resolved
    QString m_copy; // the program alone in a folder of its own: no module beside it, none in ../lib
};

namespace {

struct Finished
{
    int exitCode = -1; // -1: crashed or still running after the time-out
    QByteArray output;
    QByteArray error;
};

Finished runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    Finished finished;
    if (!process.waitForFinished(30'000)) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        finished.exitCode = process.exitCode();
    }
    finished.output = process.readAllStandardOutput();
    finished.error = process.readAllStandardError();
    return finished;
}

} // namespace

void WindowModuleTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("bin")));
    m_bin = QDir(m_folder.filePath(QStringLiteral("bin"))).canonicalPath();
    m_copy = m_bin + QStringLiteral("/quorvel");
    QVERIFY(QFile::copy(QStringLiteral(QUORVEL_PROGRAM), m_copy));
}

// A project named "/auto..." that is no file is a scheduled start (as some schedulers were set up): the
// window opens, runs the scheduled run (nothing is scheduled in the test's data folder) and closes by
// itself. The name is only looked at, never made.
void WindowModuleTest::theBuiltProgramOpensItsWindow()
{
    const QString project = QStringLiteral("/autoquorvel-test-no-such-project.prj");
    QVERIFY(!QFileInfo::exists(project));
    const Finished run = runProgram(QStringLiteral(QUORVEL_PROGRAM), {project});
    QVERIFY2(run.exitCode == 0, run.error.constData());
    QVERIFY2(!run.error.contains("window cannot open"), run.error.constData());
}

void WindowModuleTest::commandsRunWithoutTheModule()
{
    const Finished version = runProgram(m_copy, {QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QVERIFY(version.output.startsWith("quorvel "));
    const Finished show = runProgram(
        m_copy, {QStringLiteral("show"), QStringLiteral(QUORVEL_SOURCE_DIR "/tests/project/fixtures/full.prj")});
    QVERIFY2(show.exitCode == 0, show.error.constData());
    QVERIFY(!show.output.isEmpty());
}

void WindowModuleTest::windowWithoutAWorkingModule_data()
{
    QTest::addColumn<QByteArray>("moduleBeside"); // written beside the copy; empty: none
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("inError");

    const QByteArray missing = "is missing";
    QTest::newRow("missing, no arguments") << QByteArray() << QStringList{} << missing;
    QTest::newRow("missing, a project") << QByteArray() << QStringList{QStringLiteral("site.prj")} << missing;
    QTest::newRow("not a library") << QByteArray("not a library\n") << QStringList{}
                                   << QByteArray("cannot be loaded: ");
}

void WindowModuleTest::windowWithoutAWorkingModule()
{
    QFETCH(QByteArray, moduleBeside);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, inError);
    const QString beside = m_bin + QStringLiteral("/" QUORVEL_WINDOW_MODULE_FILE);
    QFile::remove(beside);
    if (!moduleBeside.isEmpty()) {
        writeFile(beside, moduleBeside);
    }
    const Finished run = runProgram(m_copy, arguments);
    QFile::remove(beside);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.error.startsWith("quorvel: the window cannot open: "), run.error.constData());
    QVERIFY2(run.error.contains(inError), run.error.constData());
    // Names the file it looked for or failed on.
    QVERIFY2(run.error.contains(QFile::encodeName(beside)), run.error.constData());
    QVERIFY2(run.error.contains("quorvel --help"), run.error.constData());
}

QTEST_GUILESS_MAIN(WindowModuleTest)
#include "WindowModuleTest.moc"
