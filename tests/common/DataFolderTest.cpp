/*
 * Checks which folders count as system program folders, and how the data folder follows from the
 * environment and the program's own place. The folder rule is tested on plain path texts that need
 * not exist. The choice is then tested in order of precedence, by changing environment variables
 * that belong to the whole process.
 */
#include "DataFolder.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

class DataFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void systemProgramFolder_data();
    void systemProgramFolder();
    void choice();
};

void DataFolderTest::systemProgramFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("system");
    QTest::newRow("/usr/bin") << QStringLiteral("/usr/bin") << true;
    QTest::newRow("/usr/local/bin") << QStringLiteral("/usr/local/bin") << true;
    QTest::newRow("trailing separator") << QStringLiteral("/usr/bin/") << true;
    QTest::newRow("/bin") << QStringLiteral("/bin") << true;
    // Reduces to /home/me/quorvel, so the dots must be resolved before the start of the path is
    // compared.
    QTest::newRow("dot-dot out of /usr") << QStringLiteral("/usr/../home/me/quorvel") << false;
    // Starts with the letters "/usr" but lies outside that folder: a match must end at a
    // separator.
    QTest::newRow("same prefix, other folder") << QStringLiteral("/usrdata/quorvel") << false;
    QTest::newRow("home") << QStringLiteral("/home/me/quorvel") << false;
    QTest::newRow("/opt") << QStringLiteral("/opt/quorvel") << false;
}

void DataFolderTest::systemProgramFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, system);
    QCOMPARE(isSystemProgramFolder(folder), system);
}

// QUORVEL_HOME wins; without it, this test program's own folder (writable, not a system folder) is
// the data folder, as for a copy of the program in a folder of its own.
void DataFolderTest::choice()
{
    QTemporaryDir dataHome;
    QVERIFY(dataHome.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    QCOMPARE(userDataFolder(), dataHome.path() + QStringLiteral("/quorvel"));

    // Neither "home" nor "chosen" exists in the new folder, yet the dots must still be resolved.
    qputenv("QUORVEL_HOME", QFile::encodeName(dataHome.path() + QStringLiteral("/home/../chosen")));
    QCOMPARE(dataFolder(), dataHome.path() + QStringLiteral("/chosen"));
    QCOMPARE(dataFilePath(QStringLiteral("Errors.txt")), dataHome.path() + QStringLiteral("/chosen/Errors.txt"));

    // The next call must already see this change: the folder is not remembered from the calls
    // above.
    qunsetenv("QUORVEL_HOME");
    if (isSystemProgramFolder(QCoreApplication::applicationDirPath())) {
        QSKIP("this test program was built in a system folder");
    }
    QCOMPARE(dataFolder(), QCoreApplication::applicationDirPath());
}

QTEST_GUILESS_MAIN(DataFolderTest)
#include "DataFolderTest.moc"
