// The strict rule of FileIdentity on real files where the file system decides (links, a second name,
// a file that changed a moment ago, a file system whose times are not trusted), and on the memory
// disk where only a clock of one's own can show it (a write of the same size, after the settle time).
#include "FileIdentity.h"

#include "MemoryDisk.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

class FileIdentityTest : public QObject
{
    Q_OBJECT

private slots:
    void realFilesUnderTheStrictRule();
    void untrustedFileSystemGivesNone();
    void memoryDiskTellsEveryWrite();
    void textFormIsShortAndStable();
};

void FileIdentityTest::realFilesUnderTheStrictRule()
{
#ifndef Q_OS_LINUX
    QSKIP("only Linux file systems are trusted");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!trustsFileTimes(dir.path())) {
        QSKIP("the temporary folder's file system is not one whose times are trusted");
    }
    const QString file = dir.filePath(QStringLiteral("page.html"));
    QString cause;
    QVERIFY(Disk::real().write(file, "page", Disk::Write::New, &cause));
    const qint64 now = Disk::real().nowMs();
    // As a run that began well after the write, and one that began at it.
    const IdentityRule settled{.nowMs = now + 5000, .trustedFolder = true};
    const IdentityRule justNow{.nowMs = now, .trustedFolder = true};

    FileLook look;
    const QByteArray identity = fileIdentity(file, settled, &look);
    QVERIFY(!identity.isEmpty());
    QVERIFY(look.isFile());
    QCOMPARE(look.size, 4);
    QCOMPARE(fileIdentity(file, settled), identity);
    QVERIFY2(fileIdentity(file, justNow).isEmpty(), "a file changed within the settle time has no identity");
    QVERIFY(fileIdentity(file, {.nowMs = now + 5000, .trustedFolder = false}).isEmpty());

    const QString link = dir.filePath(QStringLiteral("link.html"));
    QVERIFY(QFile::link(file, link));
    QVERIFY2(fileIdentity(link, settled, &look).isEmpty(), "a symbolic link has no identity");
    QCOMPARE(look.kind, FileLook::Kind::Link);

    const QString second = dir.filePath(QStringLiteral("second.html"));
    QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()), 0);
    IdentityRule oneName = settled;
    oneName.names = FileNames::One;
    QVERIFY2(fileIdentity(file, oneName).isEmpty(), "a file with a second name has no identity of one name");
    QVERIFY(!fileIdentity(file, settled).isEmpty());
    QVERIFY(fileIdentity(dir.path(), settled).isEmpty());
#endif
}

// /proc holds regular files whose times say nothing about their content.
void FileIdentityTest::untrustedFileSystemGivesNone()
{
#ifndef Q_OS_LINUX
    QSKIP("no /proc here");
#else
    const QString file = QStringLiteral("/proc/self/status");
    QVERIFY(!trustsFileTimes(QStringLiteral("/proc/self")));
    const IdentityRule rule{.nowMs = Disk::real().nowMs() + 5000,
                            .trustedFolder = trustsFileTimes(QStringLiteral("/proc/self"))};
    FileLook look;
    QVERIFY(fileIdentity(file, rule, &look).isEmpty());
    QVERIFY(look.isFile());
#endif
}

void FileIdentityTest::memoryDiskTellsEveryWrite()
{
    MemoryDisk disk;
    const ScopedDisk use(disk);
    const QString file = QStringLiteral("/site/a.txt");
    disk.writeFile(file, "same size 1");
    disk.advance(IdentityRule::DefaultSettleMs);
    const QByteArray before = fileIdentity(file, {.nowMs = disk.nowMs(), .trustedFolder = true});
    QVERIFY(!before.isEmpty());
    disk.advance(1);
    disk.writeFile(file, "same size 2");
    QVERIFY(fileIdentity(file, {.nowMs = disk.nowMs(), .trustedFolder = true}).isEmpty());
    disk.advance(IdentityRule::DefaultSettleMs);
    const QByteArray after = fileIdentity(file, {.nowMs = disk.nowMs(), .trustedFolder = true});
    QVERIFY(!after.isEmpty());
    QVERIFY(after != before);
    disk.setTrustsFileTimes(QStringLiteral("/site"), false);
    QVERIFY(!disk.trustsFileTimes(QStringLiteral("/site/deeper")));
    QVERIFY(disk.trustsFileTimes(QStringLiteral("/elsewhere")));
}

void FileIdentityTest::textFormIsShortAndStable()
{
    const QByteArray identity("\x01\x02\x03", 3);
    const QByteArray text = identityText(identity);
    QCOMPARE(text.size(), 16);
    QVERIFY(QByteArray::fromHex(text).toHex() == text);
    QCOMPARE(identityText(QByteArray(identity)), text);
    QVERIFY(identityText(QByteArray("\x01\x02\x04", 3)) != text);
    QVERIFY(identityText({}).isEmpty());
}

QTEST_GUILESS_MAIN(FileIdentityTest)
#include "FileIdentityTest.moc"
