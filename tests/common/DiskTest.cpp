// The real disk and the memory disk the tests build on must answer alike: each check runs on both.
#include "Disk.h"

#include "MemoryDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A disk, a folder on it, and the test's own ways of making links there.
struct DiskUnderTest
{
    // Not owned: it points to the shared real disk or to the memory disk inside the test object.
    Disk* disk = nullptr;
    // Only a name at first. Each test creates the folder itself, through the disk it checks.
    QString root;
    // Returns false where no hard link can be made, so that a test can go on without one.
    std::function<bool(const QString& existing, const QString& newName)> hardLink;
    std::function<bool(const QString& target, const QString& link)> symbolicLink;
};

} // namespace

class DiskTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // One memory disk serves all tests and keeps its files between them; the separate roots from
    // under() keep the cases apart.
    MemoryDisk m_memory;
    DiskUnderTest under(const QString& which);

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void writesAndReads_data();
    void writesAndReads();
    void linksAreSeenAndFollowed_data();
    void linksAreSeenAndFollowed();
    void foldersAndFailures_data();
    void foldersAndFailures();
    void fifosAreRefusedUnopened();
    void replacedPageKeepsItsPermissions();
};

// Gives each call a root of its own by counting up: "/case1", then "/case2" and so on. On the real
// disk that name is put below the temporary folder; on the memory disk it stands at the top. Rows
// therefore never meet each other's files. The links are made outside the Disk interface on the
// real disk, so the checks do not rest on the code they test.
DiskUnderTest DiskTest::under(const QString& which)
{
    static int folder = 0;
    const QString name = QStringLiteral("/case%1").arg(++folder);
    if (which == QLatin1String("memory")) {
        return {&m_memory, name, [this](const QString& a, const QString& b) { return m_memory.hardLink(a, b); },
                [this](const QString& a, const QString& b) { return m_memory.symbolicLink(a, b); }};
    }
    return {&Disk::real(), m_dir.path() + name,
            [](const QString& a, const QString& b) {
#ifdef Q_OS_UNIX
                return ::link(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()) == 0;
#else
                Q_UNUSED(a);
                Q_UNUSED(b);
                return false;
#endif
            },
            [](const QString& a, const QString& b) { return QFile::link(a, b); }};
}

// Gives a test one row per disk. The string in the column is what under() compares, so the memory
// row must keep that exact spelling; anything else selects the real disk.
static void addDisks()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("real") << QStringLiteral("real");
    QTest::newRow("memory") << QStringLiteral("memory");
}

void DiskTest::writesAndReads_data()
{
    addDisks();
}

// Every write puts another file in place (a rename onto the name), so a page on disk is always its
// old or its new whole self and a second name (a hard link) keeps the old bytes. Every write moves the
// times on; a second name shows in the link count.
void DiskTest::writesAndReads()
{
    QFETCH(QString, which);
    const DiskUnderTest d = under(which);
    Disk& disk = *d.disk;
    QVERIFY(disk.makeFolder(d.root + QStringLiteral("/sub")));
    const QString file = d.root + QStringLiteral("/sub/page.html");
    QString cause;
    QVERIFY2(disk.write(file, "first", Disk::Write::New, &cause), qPrintable(cause));
    const FileLook first = disk.look(file);
    QCOMPARE(first.kind, FileLook::Kind::File);
    QCOMPARE(first.size, 5);
    QCOMPARE(first.links, quint64(1));
    QVERIFY(disk.holds(file, "first"));
    // A mere prefix must not match: holds() has to compare the whole content, length included.
    QVERIFY(!disk.holds(file, "firs"));

    // The memory disk must be able to make hard links, while a real file system may refuse. In
    // that case the test goes on with a single name.
    QVERIFY(d.hardLink(file, d.root + QStringLiteral("/sub/second.html")) || which == QLatin1String("real"));
    // 2 if the second name was made, otherwise 1. The later checks on second.html depend on it.
    const quint64 names = disk.look(file).links;
    QVERIFY2(disk.write(file, "second, longer", Disk::Write::InPlace, &cause), qPrintable(cause));
    // Five bytes follow fourteen. Were the old file written over without being cut, the size below
    // would still be 14.
    QVERIFY2(disk.write(file, "third", Disk::Write::InPlace, &cause), qPrintable(cause));
    const FileLook replaced = disk.look(file);
    QVERIFY(replaced.inode != first.inode);
    QCOMPARE(replaced.size, 5);
    QCOMPARE(replaced.links, quint64(1));
    // Equal times are allowed, because writes in quick succession can fall within one tick of the
    // file system's clock.
    QVERIFY(replaced.changedNs >= first.changedNs);
    QByteArray bytes;
    QVERIFY(disk.read(file, &bytes, &cause));
    QCOMPARE(bytes, QByteArray("third"));
    QVERIFY2(disk.write(file, "fourth", Disk::Write::Atomic, &cause), qPrintable(cause));
    const FileLook atomic = disk.look(file);
    QVERIFY(atomic.inode != replaced.inode);
    QCOMPARE(atomic.links, quint64(1));
    QVERIFY(disk.read(file, &bytes, &cause));
    QCOMPARE(bytes, QByteArray("fourth"));
    if (names == 2) {
        // The second name keeps the first file.
        QVERIFY(disk.read(d.root + QStringLiteral("/sub/second.html"), &bytes, &cause));
        QCOMPARE(bytes, QByteArray("first"));
        // Back to one: page.html now leads to another file, and second.html is the last name of
        // the first one.
        QCOMPARE(disk.look(d.root + QStringLiteral("/sub/second.html")).links, quint64(1));
    }
    QStringList listed;
    QVERIFY(disk.list(d.root + QStringLiteral("/sub"), &listed));
    // The order in which a folder lists its names is not relied on. The exact comparison also
    // shows that no write left a temporary file behind.
    listed.sort();
    QCOMPARE(listed, names == 2 ? (QStringList{QStringLiteral("page.html"), QStringLiteral("second.html")})
                                : QStringList{QStringLiteral("page.html")});
}

void DiskTest::linksAreSeenAndFollowed_data()
{
    addDisks();
}

void DiskTest::linksAreSeenAndFollowed()
{
    QFETCH(QString, which);
    const DiskUnderTest d = under(which);
    Disk& disk = *d.disk;
    QVERIFY(disk.makeFolder(d.root));
    const QString target = d.root + QStringLiteral("/target.txt");
    const QString link = d.root + QStringLiteral("/link.txt");
    QString cause;
    QVERIFY(disk.write(target, "bytes", Disk::Write::New, &cause));
    if (!d.symbolicLink(target, link)) {
        QSKIP("no symbolic links here");
    }
    // By default look() describes the link itself; only Links::Followed describes what it leads
    // to.
    QCOMPARE(disk.look(link).kind, FileLook::Kind::Link);
    QCOMPARE(disk.look(link, Disk::Links::Followed).kind, FileLook::Kind::File);
    QCOMPARE(disk.look(link, Disk::Links::Followed).inode, disk.look(target).inode);
    QVERIFY(disk.holds(link, "bytes"));
    QCOMPARE(disk.canonicalPath(link), disk.canonicalPath(target));
    // Without this, the comparison above would also pass if both paths came back empty.
    QVERIFY(!disk.canonicalPath(target).isEmpty());

    // An atomic write through a link replaces the file it leads to and leaves the link.
    QVERIFY2(disk.write(link, "new", Disk::Write::Atomic, &cause), qPrintable(cause));
    QCOMPARE(disk.look(link).kind, FileLook::Kind::Link);
    QByteArray bytes;
    QVERIFY(disk.read(target, &bytes, &cause));
    QCOMPARE(bytes, QByteArray("new"));

    const QString dangling = d.root + QStringLiteral("/dangling.txt");
    // The target is never created, so the link itself is seen, but following it finds nothing and
    // it has no canonical path.
    QVERIFY(d.symbolicLink(d.root + QStringLiteral("/nothing.txt"), dangling));
    QCOMPARE(disk.look(dangling).kind, FileLook::Kind::Link);
    QCOMPARE(disk.look(dangling, Disk::Links::Followed).kind, FileLook::Kind::Missing);
    QVERIFY(disk.canonicalPath(dangling).isEmpty());
}

void DiskTest::foldersAndFailures_data()
{
    addDisks();
}

// The causes are the system's words, so that messages read the same on either disk.
void DiskTest::foldersAndFailures()
{
    QFETCH(QString, which);
    const DiskUnderTest d = under(which);
    Disk& disk = *d.disk;
    QVERIFY(disk.makeFolder(d.root + QStringLiteral("/a/b")));
    QCOMPARE(disk.look(d.root + QStringLiteral("/a/b")).kind, FileLook::Kind::Folder);
    QString cause;
    QVERIFY(disk.write(d.root + QStringLiteral("/a/file"), "x", Disk::Write::New, &cause));
    // A plain file stands where a parent folder would be needed, so no folder can be made below
    // it.
    QVERIFY(!disk.makeFolder(d.root + QStringLiteral("/a/file/c")));
    QStringList names;
    QVERIFY(!disk.list(d.root + QStringLiteral("/a/file"), &names));
    QVERIFY(!disk.list(d.root + QStringLiteral("/missing"), &names));
    QCOMPARE(disk.look(d.root + QStringLiteral("/missing/x")).kind, FileLook::Kind::Missing);
    // A path that runs through a plain file counts as missing, just like one through an absent
    // folder, although the system reports different errors for the two.
    QCOMPARE(disk.look(d.root + QStringLiteral("/a/file/x")).kind, FileLook::Kind::Missing);
    QVERIFY(disk.canonicalPath(d.root + QStringLiteral("/missing")).isEmpty());

    QByteArray bytes;
    QVERIFY(!disk.read(d.root + QStringLiteral("/missing"), &bytes, &cause));
    QCOMPARE(cause, QStringLiteral("No such file or directory"));
    QVERIFY(!disk.read(d.root + QStringLiteral("/a"), &bytes, &cause));
    QCOMPARE(cause, QStringLiteral("is a folder, not a file"));
    // No way of writing creates the parent folder; the caller has to call makeFolder() first.
    for (const Disk::Write how : {Disk::Write::New, Disk::Write::InPlace, Disk::Write::Atomic}) {
        QVERIFY(!disk.write(d.root + QStringLiteral("/missing/x"), "x", how, &cause));
        QCOMPARE(cause, QStringLiteral("No such file or directory"));
    }
    for (const Disk::Write how : {Disk::Write::New, Disk::Write::InPlace}) {
        QVERIFY(!disk.write(d.root + QStringLiteral("/a"), "x", how, &cause));
        QCOMPARE(cause, QStringLiteral("Is a directory"));
    }
    // A folder must not pass for an empty file.
    QVERIFY(!disk.holds(d.root + QStringLiteral("/a"), QByteArray()));
}

// A FIFO under an article's or a page's name would hold a run for ever once opened (a scheduled run
// holding the schedule's lock): it is refused at once, and a page is never written through it.
void DiskTest::fifosAreRefusedUnopened()
{
#ifdef Q_OS_UNIX
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.txt"));
    // Nobody opens the other end, so a plain blocking open for reading would wait without end, and
    // this test would hang instead of failing.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    Disk& disk = Disk::real();
    QByteArray bytes;
    QString cause;
    QVERIFY(!disk.read(fifo, &bytes, &cause));
    QCOMPARE(cause, QStringLiteral("is not a regular file"));
    QVERIFY(!disk.holds(fifo, QByteArray()));
    QVERIFY(!disk.write(fifo, "page", Disk::Write::InPlace, &cause));
    QCOMPARE(cause, QStringLiteral("is not a regular file"));
    QCOMPARE(disk.look(fifo).kind, FileLook::Kind::Other);
    // The pattern also catches temporary files whose names begin with the page's name.
    // QDir::System is needed because QDir counts a FIFO as a system file and would leave it out
    // otherwise.
    QCOMPARE(QDir(m_dir.path()).entryList(QStringList{QStringLiteral("fifo.txt*")}, QDir::AllEntries | QDir::System),
             QStringList{QStringLiteral("fifo.txt")}); // no temporary file left
#else
    QSKIP("no FIFOs here");
#endif
}

void DiskTest::replacedPageKeepsItsPermissions()
{
#ifdef Q_OS_UNIX
    const QString page = m_dir.filePath(QStringLiteral("kept.html"));
    QString cause;
    QVERIFY(Disk::real().write(page, "old", Disk::Write::New, &cause));
    // 0640 is neither the 0644 that a new file gets under the common umask of 022 nor the 0600
    // usual for temporary files, so finding it afterwards shows that the replacing file took over
    // the old permissions.
    QVERIFY(::chmod(QFile::encodeName(page).constData(), 0640) == 0);
    QVERIFY2(Disk::real().write(page, "new", Disk::Write::InPlace, &cause), qPrintable(cause));
    struct stat info;
    QVERIFY(::stat(QFile::encodeName(page).constData(), &info) == 0);
    // The mask drops the file type from st_mode: a regular file's 0100640 becomes 0640.
    QCOMPARE(int(info.st_mode & 07777), 0640);
#else
    QSKIP("POSIX permissions");
#endif
}

QTEST_GUILESS_MAIN(DiskTest)
#include "DiskTest.moc"
