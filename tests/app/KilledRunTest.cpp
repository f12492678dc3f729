#include "CodePage.h"
#include "ErrorLog.h"
#include "FtpTestServer.h"
#include "Project.h"
#include "ProjectFile.h"
#include "RecordingHost.h"
#include "ScheduleChecks.h"
#include "ScheduleList.h"
#include "TestFiles.h"
#include "UploadTestSite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>

// Builds and scheduled runs killed with SIGKILL at many moments, the saves of the project file and
// of "Schedule.ini" among them: after every kill each file is its old or its new whole self, loads
// without a message, and the next run completes and removes what the killed save left behind.
class KilledRunTest : public QObject
{
    Q_OBJECT

private slots:
    void killedBuild();
    void killedBuildLeavesWholePages_data();
    void killedBuildLeavesWholePages();
    void savesWhereChmodIsNotImplemented();
    void killedScheduledRun();
};

namespace {

// Where a kill lands: a moment after the start, or a point of the watched file's save (SaveKillShim).
struct KillPoint
{
    int afterMs = -1;
    QString savePoint;
};

struct KilledRun
{
    bool killed = false;
    int exitCode = -1;
    qint64 elapsedMs = 0;
    QString errorText;
};

KilledRun runProgram(const QStringList& arguments, const KillPoint& kill = {}, const QString& watchedFile = {},
                     bool chmodFails = false)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (chmodFails) {
        environment.insert(QStringLiteral("QUORVEL_CHMOD_FAILS"), QStringLiteral("1"));
    }
    if (!kill.savePoint.isEmpty() || chmodFails) {
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUORVEL_KILL_SHIM));
        environment.insert(QStringLiteral("QUORVEL_KILL_FILE"), watchedFile);
        environment.insert(QStringLiteral("QUORVEL_KILL_POINT"), kill.savePoint);
        // A sanitizer build wants its runtime first; the shim comes before it.
        const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), (sanitizer.isEmpty() ? QString() : sanitizer + u':') +
                                                               QStringLiteral("verify_asan_link_order=0"));
    }
    process.setProcessEnvironment(environment);
    process.setProgram(QStringLiteral(QUORVEL_PROGRAM));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start();
    KilledRun run;
    if (!process.waitForStarted()) {
        run.errorText = process.errorString();
        return run;
    }
    if (!process.waitForFinished(kill.afterMs >= 0 ? kill.afterMs : 120'000)) {
        process.kill(); // SIGKILL
        process.waitForFinished();
    }
    run.elapsedMs = timer.elapsed();
    run.killed = process.exitStatus() == QProcess::CrashExit;
    run.exitCode = run.killed ? -1 : process.exitCode();
    run.errorText = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The save points, then moments spread over a run that takes fullMs: one at random in each of count
// equal slices, from a fixed seed so that a failure can be run again.
QList<KillPoint> killPoints(qint64 fullMs, int count, quint32 seed)
{
    QList<KillPoint> points;
    for (const char* point : {"created", "half-written", "before-rename", "after-rename"}) {
        points.append({-1, QString::fromLatin1(point)});
    }
    QRandomGenerator random(seed);
    for (int i = 0; i < count; ++i) {
        points.append({int(double(fullMs) * (i + random.generateDouble()) / count), QString()});
    }
    return points;
}

// Empty when the project file loads as a scheduled run loads it: no message at all.
QString projectLoadProblem(const QString& path)
{
    Project project;
    project.AutoRun = true;
    RecordingHost host;
    if (!LoadProject(project, path, host)) {
        return QStringLiteral("not loaded");
    }
    return host.messages.isEmpty() ? QString() : host.messages.first().text;
}

// How the kills landed, for the test's output.
struct KillFigures
{
    int kills = 0;
    int beforeSave = 0; // the old file in place, nothing beside it
    int inSave = 0;     // the old file in place, a temporary file beside it
    int afterSave = 0;  // the new file in place
    int finishedFirst = 0;

    QString text(const char* what) const
    {
        return QStringLiteral("%1: %2 kills survived (%3 before the save, %4 during it, %5 after it); %6 runs "
                              "finished before their kill time")
            .arg(QLatin1String(what))
            .arg(kills)
            .arg(beforeSave)
            .arg(inSave)
            .arg(afterSave)
            .arg(finishedFirst);
    }
};

} // namespace

// A build of 600 articles, killed. The build saves the project file once, at its end.
void KilledRunTest::killedBuild()
{
    QTemporaryDir root;
    TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 600);
    QVERIFY(site.save());
    const QByteArray before = readFile(site.projectPath);
    const QStringList build{QStringLiteral("build"), site.projectPath, QStringLiteral("--yes")};
    const auto reset = [&] {
        writeFile(site.projectPath, before);
        QVERIFY(QDir(site.outputFolder()).removeRecursively());
    };

    // Twice, and the kill moments spread over the quicker: on a busy machine one run may take far longer.
    qint64 fullMs = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 2; ++i) {
        reset();
        const KilledRun full = runProgram(build);
        QVERIFY2(full.exitCode == 0, qPrintable(full.errorText));
        fullMs = std::min(fullMs, full.elapsedMs);
    }
    const QByteArray built = readFile(site.projectPath);
    QVERIFY(built != before);

    KillFigures figures;
    for (const KillPoint& kill : killPoints(fullMs, 24, 20261216)) {
        reset();
        const KilledRun killed = runProgram(build, kill, QStringLiteral("site.prj"));
        if (!killed.killed) {
            QVERIFY2(kill.savePoint.isEmpty(), qPrintable(kill.savePoint)); // the shim must hit its point
            QVERIFY2(killed.exitCode == 0, qPrintable(killed.errorText));
            ++figures.finishedFirst;
            continue;
        }
        ++figures.kills;
        const QString when =
            kill.savePoint.isEmpty() ? QString::number(kill.afterMs) + QStringLiteral(" ms") : kill.savePoint;
        const QByteArray left = readFile(site.projectPath);
        QVERIFY2(left == before || left == built, qPrintable(when));
        const QString problem = projectLoadProblem(site.projectPath);
        QVERIFY2(problem.isEmpty(), qPrintable(when + QStringLiteral(": ") + problem));
        const bool leftover = !saveLeftovers(site.projectPath).isEmpty();
        if (kill.savePoint == QLatin1String("after-rename")) {
            QVERIFY(left == built && !leftover);
        } else if (!kill.savePoint.isEmpty()) {
            QVERIFY2(left == before && leftover, qPrintable(when));
        }
        ++(left == built ? figures.afterSave : leftover ? figures.inSave : figures.beforeSave);

        // The next build completes from whatever the killed one left, and cleans up beside the file.
        const KilledRun next = runProgram(build);
        QVERIFY2(next.exitCode == 0, qPrintable(when + QStringLiteral(": ") + next.errorText));
        QVERIFY2(saveLeftovers(site.projectPath).isEmpty(), qPrintable(when));
        QVERIFY(projectLoadProblem(site.projectPath).isEmpty());
        if (left == before) {
            QVERIFY2(readFile(site.projectPath) == built, qPrintable(when));
        }
    }
    qInfo("%s", qPrintable(figures.text("quorvel build")));
    QVERIFY(figures.inSave >= 3);
}

// The files of a folder by name (no sub-folders).
QMap<QString, QByteArray> filesOf(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        files.insert(name, readFile(folder + u'/' + name));
    }
    return files;
}

void KilledRunTest::killedBuildLeavesWholePages_data()
{
    QTest::addColumn<bool>("overOldPages");
    QTest::newRow("into an empty folder") << false;
    QTest::newRow("over the pages of an earlier build") << true;
}

// Many users serve the output folder as it is: a build killed at any moment leaves every page its
// old or its new whole self (or, in an empty folder, not there yet), never cut; the next build
// removes what the killed one left beside the pages.
void KilledRunTest::killedBuildLeavesWholePages()
{
    QFETCH(bool, overOldPages);
    QTemporaryDir root;
    TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 300);
    QVERIFY(site.save());
    const QString tpl = site.project.settings.HTMLTemplate;
    const QStringList build{QStringLiteral("build"), site.projectPath, QStringLiteral("--yes"),
                            QStringLiteral("--no-save")};
    // The old pages, by a template of another size; then the new ones, as the killed builds would make them.
    writeFile(tpl, "<html><title>old</title><h1>%MAINHEADLINE%</h1>%MAINBODY%</html>");
    QVERIFY(runProgram(build).exitCode == 0);
    const QMap<QString, QByteArray> oldPages = filesOf(site.outputFolder());
    writeFile(tpl, "<html><title>a new, longer title</title><h1>%MAINHEADLINE%</h1>%MAINBODY%</html>");
    QVERIFY(QDir(site.outputFolder()).removeRecursively());
    QElapsedTimer timer;
    timer.start();
    QVERIFY(runProgram(build).exitCode == 0);
    const qint64 fullMs = timer.elapsed();
    const QMap<QString, QByteArray> newPages = filesOf(site.outputFolder());
    QCOMPARE(newPages.keys(), oldPages.keys());

    int kills = 0;
    for (const KillPoint& kill : killPoints(fullMs, 12, 20270104)) {
        if (!overOldPages && !kill.savePoint.isEmpty()) {
            continue; // a new page goes in as a file without a name, linked whole: no save point to hit
        }
        QVERIFY(QDir(site.outputFolder()).removeRecursively());
        QVERIFY(QDir().mkpath(site.outputFolder()));
        if (overOldPages) {
            for (auto it = oldPages.cbegin(); it != oldPages.cend(); ++it) {
                writeFile(site.outputFolder() + u'/' + it.key(), it.value());
            }
        }
        const KilledRun killed = runProgram(build, kill, QStringLiteral("article150.html"));
        const QString when =
            kill.savePoint.isEmpty() ? QString::number(kill.afterMs) + QStringLiteral(" ms") : kill.savePoint;
        QVERIFY2(killed.killed || kill.savePoint.isEmpty(), qPrintable(when)); // the shim must hit its point
        kills += killed.killed ? 1 : 0;
        const QMap<QString, QByteArray> left = filesOf(site.outputFolder());
        for (auto it = left.cbegin(); it != left.cend(); ++it) {
            if (it.key().contains(QLatin1String(".quorvel-save-"))) {
                continue; // a killed write's temporary file
            }
            QVERIFY2(newPages.contains(it.key()), qPrintable(when + u' ' + it.key()));
            QVERIFY2(it.value() == newPages[it.key()] || (overOldPages && it.value() == oldPages[it.key()]),
                     qPrintable(when + QStringLiteral(": a cut or mixed page ") + it.key()));
        }
        if (kill.savePoint == QLatin1String("after-rename")) {
            QCOMPARE(left.value(QStringLiteral("article150.html")), newPages[QStringLiteral("article150.html")]);
        } else if (!kill.savePoint.isEmpty()) {
            QVERIFY2(left.value(QStringLiteral("article150.html")) ==
                         (overOldPages ? oldPages[QStringLiteral("article150.html")] : QByteArray()),
                     qPrintable(when));
        }
        const KilledRun next = runProgram(build);
        QVERIFY2(next.exitCode == 0, qPrintable(when + QStringLiteral(": ") + next.errorText));
        QCOMPARE(filesOf(site.outputFolder()), newPages);
    }
    QVERIFY(kills >= 4);
}

// A file system that keeps no permissions (FAT through FUSE) answers chmod with "Function not
// implemented": pages and the project file are saved all the same.
void KilledRunTest::savesWhereChmodIsNotImplemented()
{
    QTemporaryDir root;
    TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 3);
    QVERIFY(site.save());
    const QStringList build{QStringLiteral("build"), site.projectPath, QStringLiteral("--yes")};
    QVERIFY(runProgram(build).exitCode == 0);
    writeFile(site.articles[0], "Headline changed\r\nBody.\r\n");
    const QByteArray before = readFile(site.projectPath);
    const KilledRun again = runProgram(build, {}, {}, true);
    QVERIFY2(again.exitCode == 0, qPrintable(again.errorText));
    QVERIFY(readFile(site.projectPath) != before);
    QVERIFY(readFile(site.outputFolder() + QStringLiteral("/article0.html")).contains("Headline changed"));
}

// A scheduled turn of a project that has published 100 articles and has 40 waiting, ten of each
// frequency, all due: it writes "Schedule.ini" once when it has picked, then builds and uploads.
void KilledRunTest::killedScheduledRun()
{
    QTemporaryDir root;
    const QString serverRoot = root.filePath(QStringLiteral("server"));
    QVERIFY(QDir().mkpath(serverRoot));
    FtpTestServer ftp;
    QVERIFY2(ftp.startPyftpdlib(serverRoot), qPrintable(ftp.errorString()));
    TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 140);
    site.pointAt(ftp);
    site.project.FilesListBox.clear();
    QVERIFY(site.save());
    const QByteArray projectBytes = readFile(site.projectPath);
    const QByteArray section = CodePage::encode(site.projectPath);

    // The list before the turn: the first 100 articles published, the others waiting.
    const QString schedulePath = scheduleFilePath();
    QFile::remove(schedulePath);
    QString error;
    for (int frequency = 0; frequency < 4; ++frequency) {
        QVERIFY2(RegisterProject(site.projectPath, site.articles.mid(100 + frequency * 10, 10), frequency, &error,
                                 QDateTime::currentDateTime().addSecs(-60)),
                 qPrintable(error));
    }
    ScheduleList list;
    QVERIFY(list.read(schedulePath, &error));
    list.document().setValue(section, ScheduleKeys::TotalUploaded, "100");
    for (int i = 0; i < 100; ++i) {
        list.document().setValue(section, ScheduleKeys::numbered(ScheduleKeys::AlreadyUploadedTXT, i),
                                 CodePage::encode(site.articles[i]));
    }
    QVERIFY(list.writeIfChanged(&error));
    const QByteArray scheduleBefore = readFile(schedulePath);
    const QByteArrayList everyEntry = scheduledEntries(list.document(), section).all();

    const QStringList scheduledRun{QStringLiteral("/auto")};
    const auto reset = [&] {
        writeFile(schedulePath, scheduleBefore);
        QFile::remove(ErrorLog::defaultPath());
    };
    // Every published article is on the server, and nothing was lost or doubled.
    const auto checkPublished = [&](const QString& when) {
        QVERIFY2(scheduleProblem(schedulePath).isEmpty(), qPrintable(when + u' ' + scheduleProblem(schedulePath)));
        const ScheduledEntries entries = scheduledEntries(IniDocument::fromBytes(readFile(schedulePath)), section);
        QVERIFY2(entries.all() == everyEntry, qPrintable(when));
        const QSet<QString> onServer = fileNames(serverRoot);
        for (const QByteArray& article : entries.published) {
            const QString page = QFileInfo(QString::fromUtf8(article)).completeBaseName() + QStringLiteral(".html");
            QVERIFY2(onServer.contains(page),
                     qPrintable(when + QStringLiteral(": ") + page + QStringLiteral(" missing")));
        }
    };

    // Once to put the first 100 articles on the server, once more to time a turn.
    reset();
    KilledRun full = runProgram(scheduledRun);
    QVERIFY2(full.exitCode == 0, qPrintable(full.errorText));
    reset();
    full = runProgram(scheduledRun);
    QVERIFY2(full.exitCode == 0, qPrintable(full.errorText));
    checkPublished(QStringLiteral("uninterrupted"));
    if (QTest::currentTestFailed()) {
        return;
    }

    KillFigures figures;
    for (const KillPoint& kill : killPoints(full.elapsedMs, 20, 1216)) {
        reset();
        const KilledRun killed = runProgram(scheduledRun, kill, QStringLiteral("Schedule.ini"));
        if (!killed.killed) {
            QVERIFY2(kill.savePoint.isEmpty(), qPrintable(kill.savePoint));
            QVERIFY2(killed.exitCode == 0, qPrintable(killed.errorText));
            ++figures.finishedFirst;
            continue;
        }
        ++figures.kills;
        const QString when =
            kill.savePoint.isEmpty() ? QString::number(kill.afterMs) + QStringLiteral(" ms") : kill.savePoint;
        QCOMPARE(readFile(site.projectPath), projectBytes);
        const QByteArray left = readFile(schedulePath);
        QVERIFY2(scheduleProblem(schedulePath).isEmpty(), qPrintable(when + u' ' + scheduleProblem(schedulePath)));
        const ScheduledEntries entries = scheduledEntries(IniDocument::fromBytes(left), section);
        const bool old = left == scheduleBefore;
        // The new list: one pick of each frequency moved from the waiting to the published articles.
        QVERIFY2(old || (entries.published.size() == 104 && entries.all() == everyEntry), qPrintable(when));
        const bool leftover = !saveLeftovers(schedulePath).isEmpty();
        if (kill.savePoint == QLatin1String("after-rename")) {
            QVERIFY(!old && !leftover);
        } else if (!kill.savePoint.isEmpty()) {
            QVERIFY2(old && leftover, qPrintable(when));
        }
        ++(!old ? figures.afterSave : leftover ? figures.inSave : figures.beforeSave);

        const KilledRun next = runProgram(scheduledRun);
        QVERIFY2(next.exitCode == 0, qPrintable(when + QStringLiteral(": ") + next.errorText));
        QVERIFY2(saveLeftovers(schedulePath).isEmpty(), qPrintable(when));
        checkPublished(when);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    qInfo("%s", qPrintable(figures.text("quorvel /auto")));
    QVERIFY(figures.inSave >= 3);
}

QTEST_GUILESS_MAIN(KilledRunTest)
#include "KilledRunTest.moc"
