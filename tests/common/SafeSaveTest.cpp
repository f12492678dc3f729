/*
 * Checks saving a file by way of a temporary file beside it that then replaces the target, and the
 * clearing of such files left by killed saves. Each case builds a fresh temporary folder, saves
 * into it and compares both the content and the list of files that remain. A leftover is
 * recognised by its exact name, and one that a running save still holds must stay. Options change
 * how often leftovers are looked for and give a hook just before the replacement.
 */
#include "SafeSave.h"

#include "SafeSaveFiles.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class SafeSaveTest : public QObject
{
    Q_OBJECT

private slots:
    void removesOnlyLeftoversOfTheSavedFile_data();
    void removesOnlyLeftoversOfTheSavedFile();
    void keepsATemporaryFileThatASaveIsWriting();
    void keepsAFinishedTemporaryFileUntilItIsRenamed();
    void removesLeftoversOfAFolderOnce();
    void keepsPermissionsAndWritesThroughALink();
    void failedSaveLeavesOldFileAndNoTemporary();
};

// A killed save leaves "NAME.quorvel-save-XXXXXX"; every other name is someone else's.
void SafeSaveTest::removesOnlyLeftoversOfTheSavedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    QTest::newRow("leftover") << QStringLiteral("Site.prj.quorvel-save-Ab12Cd") << true;
    QTest::newRow("leftover, all digits") << QStringLiteral("Site.prj.quorvel-save-000000") << true;
    QTest::newRow("user's backup") << QStringLiteral("Site.prj.backup") << false;
    QTest::newRow("six letters as Qt's own temporary names") << QStringLiteral("Site.prj.AbCdEf") << false;
    // The suffix must be exactly six characters: this row has five and the next has seven.
    QTest::newRow("suffix too short") << QStringLiteral("Site.prj.quorvel-save-Ab12C") << false;
    QTest::newRow("suffix too long") << QStringLiteral("Site.prj.quorvel-save-Ab12Cd9") << false;
    QTest::newRow("suffix not letters or digits") << QStringLiteral("Site.prj.quorvel-save-Ab-2Cd") << false;
    QTest::newRow("another file's leftover") << QStringLiteral("Other.prj.quorvel-save-Ab12Cd") << false;
    // The name has to match from its first character; a test for "contains Site.prj.quorvel-save-"
    // would delete this file.
    QTest::newRow("leftover of a name that ends the same") << QStringLiteral("MySite.prj.quorvel-save-Ab12Cd") << false;
    QTest::newRow("other case") << QStringLiteral("site.prj.quorvel-save-Ab12Cd") << false;
}

void SafeSaveTest::removesOnlyLeftoversOfTheSavedFile()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Site.prj"));
    writeFile(path, "old");
    writeFile(dir.filePath(name), "[ProjectSpecific]\r\n");
    QString cause;
    QVERIFY2(SafeSave::write(path, "new", &cause), qPrintable(cause));
    QCOMPARE(readFile(path), QByteArray("new"));
    QCOMPARE(QFileInfo::exists(dir.filePath(name)), !removed);
    // Counts Site.prj and, where it is kept, the other file. A temporary file left by this very
    // save would make the number too high.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), removed ? 1 : 2);
}

// Two programs may save the same file at once: one never removes the file the other is writing.
void SafeSaveTest::keepsATemporaryFileThatASaveIsWriting()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Schedule.ini"));
    // The name fits the leftover pattern for Schedule.ini, so the mark set below is all that
    // protects it.
    QFile writing(path + QStringLiteral(".quorvel-save-Zz9Zz9"));
    QVERIFY(writing.open(QIODevice::WriteOnly));
    QVERIFY(SafeSaveFiles::markInUse(writing));
    QString cause;
    QVERIFY2(SafeSave::write(path, "first", &cause), qPrintable(cause));
    QVERIFY(QFileInfo::exists(writing.fileName()));
    writing.close(); // as a killed save's file is: nobody holds it any more
    // Same folder and same name as before, but the mark went with the closed file, so this save
    // may remove it.
    QVERIFY2(SafeSave::write(path, "second", &cause), qPrintable(cause));
    QVERIFY(!QFileInfo::exists(writing.fileName()));
    QCOMPARE(readFile(path), QByteArray("second"));
}

// A second save that looks for leftovers while the first is about to rename its finished file.
void SafeSaveTest::keepsAFinishedTemporaryFileUntilItIsRenamed()
{
#ifdef Q_OS_WIN
    QSKIP("Windows closes the temporary file before the rename (SafeSave.h)");
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Schedule.ini"));
    writeFile(path, "old");
    SafeSave::Options options;
    // Runs when the temporary file is complete but not yet renamed. The checks inside return from
    // this lambda alone; Qt Test still records a failure, and the outer save goes on.
    options.beforeReplace = [&](const QString& temporary) {
        QString cause;
        // Uses default options: it has no hook of its own, so it does not call itself again, and
        // it does look for leftovers.
        QVERIFY2(SafeSave::write(path, "second", &cause), qPrintable(cause));
        QVERIFY(QFileInfo::exists(temporary));
    };
    QString cause;
    QVERIFY2(SafeSave::write(path, "first", &cause, options), qPrintable(cause));
    // The inner save finished first and wrote "second"; the outer rename came after it, so "first"
    // is what remains.
    QCOMPARE(readFile(path), QByteArray("first"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Schedule.ini")});
}

// Saves of many pages into one folder: the first removes every file's leftovers, later ones do not look.
void SafeSaveTest::removesLeftoversOfAFolderOnce()
{
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("a.html"));
    writeFile(page, "old");
    writeFile(dir.filePath(QStringLiteral("a.html.quorvel-save-Ab12Cd")), "x");
    writeFile(dir.filePath(QStringLiteral("b.html.quorvel-save-Ab12Cd")), "x");
    writeFile(dir.filePath(QStringLiteral("b.html.backup")), "x");
    // The empty braces leave the hook unset.
    const SafeSave::Options options{SafeSave::Leftovers::OncePerFolder, {}};
    QString cause;
    QVERIFY2(SafeSave::write(page, "new", &cause, options), qPrintable(cause));
    const QStringList kept{QStringLiteral("a.html"), QStringLiteral("b.html.backup")};
    // The leftover of b.html is gone although only a.html was saved, while the backup stays
    // because its name does not fit the pattern.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), kept);
    // Placed after the first save on purpose: that it is still there below shows that the second
    // save did not search the folder again.
    writeFile(dir.filePath(QStringLiteral("a.html.quorvel-save-Zz9Zz9")), "x");
    QVERIFY2(SafeSave::write(page, "newer", &cause, options), qPrintable(cause));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("a.html.quorvel-save-Zz9Zz9"))));
    QCOMPARE(readFile(page), QByteArray("newer"));
}

void SafeSaveTest::keepsPermissionsAndWritesThroughALink()
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.prj"));
    const QString link = dir.filePath(QStringLiteral("link.prj"));
    writeFile(real, "old");
    // Group read access is included so that a replacement file created with owner-only rights
    // would be noticed.
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(real, permissions));
    QVERIFY(QFile::link(real, link));
    QString cause;
    QVERIFY2(SafeSave::write(link, "new", &cause), qPrintable(cause));
    // Replacing the link itself would leave a plain file here and the old text in real.prj.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readFile(real), QByteArray("new"));
    // The mask clears the four bits in which Qt reports the rights of the current user; they
    // repeat the owner's rights here and are not in the expected value.
    QCOMPARE(QFileInfo(real).permissions() & 0xF0FF, permissions);
}

void SafeSaveTest::failedSaveLeavesOldFileAndNoTemporary()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Site.prj"));
    // This makes the save fail even for an administrator, whom a read-only file might not stop.
    QVERIFY(QDir().mkpath(path)); // a folder cannot be replaced by a file
    QString cause;
    QVERIFY(!SafeSave::write(path, "new", &cause));
    QVERIFY(!cause.isEmpty());
    QVERIFY(QFileInfo(path).isDir());
    // Folders are not listed with this filter, so an empty list means that no temporary file was
    // left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(SafeSaveTest)
#include "SafeSaveTest.moc"
