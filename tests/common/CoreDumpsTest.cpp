// The program keeps itself out of core dumps from its start: a dump taken while it holds an FTP
// password in the clear would keep the password on the disk.

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class CoreDumpsTest : public QObject
{
    Q_OBJECT

private slots:
    // The program waiting for a password on its standard input, looked at from outside.
    void waitingForAPasswordTheProgramCannotBeDumped()
    {
        QTemporaryDir folder;
        const QString project = folder.filePath(QStringLiteral("site.prj"));
        QProcess make;
        make.start(QStringLiteral(QUORVEL_PROGRAM), {QStringLiteral("new"), project});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);

        QProcess asking;
        asking.start(QStringLiteral(QUORVEL_PROGRAM), {QStringLiteral("set"), project, QStringLiteral("FTPPassword")});
        QVERIFY(asking.waitForStarted());
        const QString proc = QStringLiteral("/proc/%1/").arg(asking.processId());
        // main() runs its first line soon after the start; until then the limit is the test's own.
        QByteArray limits;
        for (int i = 0; i < 3000 && asking.state() == QProcess::Running; ++i) {
            QFile file(proc + QStringLiteral("limits"));
            limits = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            if (limits.contains("Max core file size        0                    0")) {
                break;
            }
            QTest::qWait(10);
        }
        QVERIFY2(limits.contains("Max core file size        0                    0"), limits.constData());
#if !defined(QUORVEL_SANITIZED)
        // Not dumpable: the kernel hands the process's /proc files to root, and no other process of the
        // user may read its memory.
        if (::geteuid() != 0) {
            QCOMPARE(QFileInfo(proc + QStringLiteral("mem")).ownerId(), uint(0));
        }
#endif
        asking.write("the password\n");
        asking.closeWriteChannel();
        QVERIFY(asking.waitForFinished(60000));
        QCOMPARE(asking.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(CoreDumpsTest)

#include "CoreDumpsTest.moc"
