#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The files that building and publishing touch, behind one interface, as in Ninja's DiskInterface:
// reading a whole file, asking whether a file holds given bytes, writing, listing a folder, one look
// at a path, whether a folder's file system keeps times that can be trusted, making a folder, a
// canonical path, and the clock against which "a file has settled" is measured. Building (generate,
// directory) and publishing (the pages sent, the upload record) touch files only through it. The
// real disk (Disk::real(), src/common/RealDisk) is the fast code of FastFileIo and SafeSave, with the
// platform's looks in RealDisk_unix.cpp / _win.cpp. Tests put tests/support/MemoryDisk in its place:
// files in memory with a clock of their own, so that a test of "unchanged since" advances that clock
// instead of sleeping.
//
// How code reaches it: Disk::current(), one disk for the whole process, the real one unless a test
// put another in its place (ScopedDisk), like a replaceable clock. A Disk& passed down was the other
// way; but TextFile alone is called from every library (pages, the project file, Schedule.ini, the
// records), and a parameter through all of them would change dozens of signatures for the sake of
// tests, while any caller that forgot it would quietly use the real disk after all.
//
// Threads: the read-ahead worker reads articles while the run's thread writes pages, so every Disk
// answers calls from several threads at once. The current disk is replaced only while no other
// thread works with files (a test's set-up and end), and a disk put in place outlives its use.
//
// Not through it: the Word conversion (a LibreOffice child process reads and writes real files, in a
// temporary folder of its own), the program's own file (runningProgramIdentity), the choice of the
// data folder (DataFolder) and the schedule's lock file (a QLockFile, with the lock on the real file).

// What one look at a path saw (lstat, or stat when the look follows links). Times are nanoseconds
// since the epoch.
struct FileLook
{
    enum class Kind
    {
        Missing, // nothing there, or a folder on the way is missing
        File,    // a regular file
        Link,    // a symbolic link (seen only by a look that does not follow links)
        Folder,
        Other,  // a FIFO, a device, a socket
        Unknown // the look failed otherwise (no permission on the way, a name the system refuses)
    };
    Kind kind = Kind::Missing;
    qint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;
    quint64 links = 0; // the file's names (hard links)
    qint64 modifiedNs = 0;
    qint64 changedNs = 0; // set by every write, rename, link and chmod; no program can set it back

    bool exists() const { return kind != Kind::Missing && kind != Kind::Unknown; }
    bool isFile() const { return kind == Kind::File; }
};

class Disk
{
public:
    enum class Write
    {
        // A file the caller knows was not there: no look first. Like InPlace, the bytes go into a
        // temporary file that is renamed onto path, so that should a file be there after all, it is
        // replaced whole.
        New,
        // Over the file that is there, keeping its permissions: written under a temporary name beside
        // it and renamed over it, so that a kill or a full disk leaves the old file or the new one,
        // never a cut one (unlike Atomic, nothing is forced to the disk: pages come by the thousand).
        // The old file keeps its other names (hard links); a FIFO or a device is refused, not opened.
        InPlace,
        // SafeSave::write: a temporary file beside it, forced to the disk and renamed over it (into the
        // file a symbolic link leads to, when path is one). A kill leaves the old file or the new one.
        Atomic
    };

    enum class Links
    {
        Own,     // a look at a symbolic link sees the link (lstat)
        Followed // a look at a symbolic link sees what it leads to (stat)
    };

    virtual ~Disk() = default;

    // The whole file (open without waiting, one size query, the reads, close). False with *cause set to
    // the system's text for what failed, "is a folder, not a file", "is not a regular file" (a FIFO or a
    // device is never read: it could hold the run for ever), or, for a file larger than maxBytes (when
    // not negative), TooLargeCause(maxBytes): nothing of it is read then.
    [[nodiscard]] virtual bool read(const QString& path, QByteArray* bytes, QString* cause, qint64 maxBytes) = 0;
    [[nodiscard]] bool read(const QString& path, QByteArray* bytes, QString* cause)
    {
        return read(path, bytes, cause, -1);
    }
    static QString tooLargeCause(qint64 maxBytes);

    // True when path leads to a regular file that holds exactly these bytes.
    virtual bool holds(const QString& path, const QByteArray& bytes) = 0;

    // False with *cause set to the system's text for what failed.
    [[nodiscard]] virtual bool write(const QString& path, const QByteArray& bytes, Write how, QString* cause) = 0;

    // The names in a folder, without "." and ".."; false when it is no folder or cannot be read.
    [[nodiscard]] virtual bool list(const QString& folder, QStringList* names) = 0;

    // One look at path: one system call.
    virtual FileLook look(const QString& path, Links links = Links::Own) = 0;

    // Whether the file system that holds folder keeps status-change times that no program can set and
    // that a look always reads fresh (local Linux file systems: ext4, XFS, btrfs, tmpfs and the like);
    // not network file systems, which may answer a look from a cache while a read gets new bytes, nor
    // those whose times programs can set (FAT, NTFS, shares of Windows machines), nor anything off
    // Linux. One statfs: ask once per folder.
    virtual bool trustsFileTimes(const QString& folder) = 0;

    // Makes the folder and those on the way to it; true when path is a folder afterwards.
    virtual bool makeFolder(const QString& path) = 0;

    // The absolute path with every symbolic link resolved; empty when nothing is there.
    virtual QString canonicalPath(const QString& path) = 0;

    // Now, in milliseconds since the epoch, on the clock that gives files their times.
    virtual qint64 nowMs() = 0;

    // The disk that building and publishing use.
    static Disk& current();
    // The files of this machine.
    static Disk& real();
};

// Makes disk the current one while it lives, then puts the one before back (tests). Made and ended
// while no other thread works with files.
class ScopedDisk
{
public:
    explicit ScopedDisk(Disk& disk);
    ~ScopedDisk();
    ScopedDisk(const ScopedDisk&) = delete;
    ScopedDisk& operator=(const ScopedDisk&) = delete;

private:
    Disk* m_before;
};
