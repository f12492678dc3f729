#include "CodePage.h"
#include "ErrorLog.h"
#include "FtpTestServer.h"
#include "ScheduleChecks.h"
#include "ScheduleList.h"
#include "TestFiles.h"
#include "UploadTestSite.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Two scheduled runs and a registration started at the same moment, round after round: the lock on
// "Schedule.ini" lets one of them at a time change it, so no entry is lost or doubled, the second
// scheduled run waits for the first and then finds nothing due that the first has published, and the
// server holds the page of every published article and of no waiting one.
class ConcurrentScheduleTest : public QObject
{
    Q_OBJECT

private slots:
    void twoScheduledRunsAndARegistration();
};

namespace {

std::unique_ptr<QProcess> startProgram(const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(QStringLiteral(QUORVEL_PROGRAM));
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
    return process;
}

// The article pages in a folder of the server.
QSet<QString> articlePages(const QString& folder)
{
    QSet<QString> pages;
    for (const QString& name : fileNames(folder)) {
        if (name.startsWith(QLatin1String("article")) && name.endsWith(QLatin1String(".html"))) {
            pages.insert(name);
        }
    }
    return pages;
}

QSet<QString> pagesOf(const QByteArrayList& articles)
{
    QSet<QString> pages;
    for (const QByteArray& article : articles) {
        pages.insert(QFileInfo(QString::fromUtf8(article)).completeBaseName() + QStringLiteral(".html"));
    }
    return pages;
}

QByteArrayList encodedSorted(const QStringList& paths)
{
    QByteArrayList encoded;
    for (const QString& path : paths) {
        encoded.append(CodePage::encode(path));
    }
    std::sort(encoded.begin(), encoded.end());
    return encoded;
}

} // namespace

void ConcurrentScheduleTest::twoScheduledRunsAndARegistration()
{
    QTemporaryDir root;
    const QString serverRoot = root.filePath(QStringLiteral("server"));
    FtpTestServer ftp;
    QVERIFY(QDir().mkpath(serverRoot));
    QVERIFY2(ftp.startPyftpdlib(serverRoot), qPrintable(ftp.errorString()));
    // "a" is registered already, five articles of each frequency, all due; "b" registers its eight
    // daily articles in its build.
    TestSite a = TestSite::make(root.filePath(QStringLiteral("a")), 20);
    a.pointAt(ftp, QStringLiteral("a"));
    a.project.FilesListBox.clear();
    QVERIFY(a.save());
    TestSite b = TestSite::make(root.filePath(QStringLiteral("b")), 8);
    b.pointAt(ftp, QStringLiteral("b"));
    b.project.settings.chkEnableSchedule = true;
    b.project.settings.comboUploadFrequency = 0;
    QVERIFY(b.save());
    const QByteArray sectionA = CodePage::encode(a.projectPath);
    const QByteArray sectionB = CodePage::encode(b.projectPath);

    const QString schedulePath = scheduleFilePath();
    QFile::remove(schedulePath);
    QString error;
    for (int frequency = 0; frequency < 4; ++frequency) {
        QVERIFY2(RegisterProject(a.projectPath, a.articles.mid(frequency * 5, 5), frequency, &error,
                                 QDateTime::currentDateTime().addSecs(-60)),
                 qPrintable(error));
    }
    const QByteArray scheduleBefore = readFile(schedulePath);

    int registeredFirst = 0; // rounds in which a scheduled run found b registered and published for it
    const int rounds = 12;
    for (int round = 0; round < rounds; ++round) {
        const QString when = QStringLiteral("round ") + QString::number(round);
        writeFile(schedulePath, scheduleBefore);
        QFile::remove(ErrorLog::defaultPath());
        QVERIFY(QDir(serverRoot).removeRecursively());
        QVERIFY(QDir().mkpath(serverRoot + QStringLiteral("/a")) && QDir().mkpath(serverRoot + QStringLiteral("/b")));

        const auto first = startProgram({QStringLiteral("/auto")});
        const auto second = startProgram({QStringLiteral("/auto")});
        const auto registration = startProgram({QStringLiteral("build"), b.projectPath, QStringLiteral("--upload"),
                                                QStringLiteral("--yes"), QStringLiteral("--no-save")});
        const QList<QProcess*> processes{first.get(), second.get(), registration.get()};
        for (QProcess* process : processes) {
            process->waitForFinished(120'000);
        }
        for (QProcess* process : processes) {
            QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                     qPrintable(when + u' ' + process->arguments().join(u' ') + QStringLiteral(": ") +
                                QString::fromLocal8Bit(process->readAllStandardError())));
        }
        QVERIFY2(readFile(ErrorLog::defaultPath()).isEmpty(), readFile(ErrorLog::defaultPath()).constData());

        QVERIFY2(scheduleProblem(schedulePath).isEmpty(), qPrintable(when + u' ' + scheduleProblem(schedulePath)));
        const IniDocument list = IniDocument::fromBytes(readFile(schedulePath));
        const ScheduledEntries inA = scheduledEntries(list, sectionA);
        const ScheduledEntries inB = scheduledEntries(list, sectionB);
        QCOMPARE(inA.all(), encodedSorted(a.articles));
        QCOMPARE(inB.all(), encodedSorted(b.articles));
        // One pick per frequency, by whichever run came first: the other found nothing due.
        QCOMPARE(inA.published.size(), 4);
        QVERIFY2(inB.published.size() <= 1, qPrintable(when));
        QCOMPARE(articlePages(serverRoot + QStringLiteral("/a")), pagesOf(inA.published));
        QCOMPARE(articlePages(serverRoot + QStringLiteral("/b")), pagesOf(inB.published));
        registeredFirst += int(inB.published.size());
    }
    qInfo("%d rounds of two scheduled runs and a registration at once: no entry lost or doubled; in %d the "
          "registration came before a scheduled run",
          rounds, registeredFirst);
}

QTEST_GUILESS_MAIN(ConcurrentScheduleTest)
#include "ConcurrentScheduleTest.moc"
