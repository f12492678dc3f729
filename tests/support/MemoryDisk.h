#pragma once

#include "Disk.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <map>
#include <memory>
#include <mutex>

// Files in memory behind the disk seam (Disk.h), as Ninja's VirtualFileSystem: folders, files with
// inodes, hard links and link counts, symbolic links, and modification and status-change times set
// from a clock of its own on every write (and the status-change time on every rename, link and
// removal of a name). The clock starts at a fixed moment and moves only when the test calls
// advance(), so a test of "unchanged since" never sleeps. Safe for several threads at once: the
// read-ahead worker reads articles from it while the run's thread writes pages.
//
//     MemoryDisk disk;
//     const ScopedDisk use(disk); // building and publishing now work on it
//     disk.writeFile(QStringLiteral("/site/a1.txt"), "Desc\nHead\nBody\n");
//     disk.advance(3000);
//
// Paths are absolute with "/" (a path without one is taken from the root). Errors give the system's
// words for the same failure ("No such file or directory"). Its file systems keep trustworthy times
// unless setTrustsFileTimes() says otherwise for a folder and what lies in it.
class MemoryDisk final : public Disk
{
public:
    static constexpr qint64 StartMs = 1700000000000; // 2023-11-14, the clock's first reading

    // What was asked of it through the seam, by kind (the test's own set-up is not counted).
    struct Calls
    {
        int reads = 0;
        int holds = 0;
        int writes = 0;
        int lists = 0;
        int looks = 0;
        int trusts = 0;
        int folders = 0; // makeFolder
        int canonicals = 0;
    };

    MemoryDisk();

    void advance(qint64 ms);

    // The test's side, each one step. writeFile makes the folders on the way and writes over a file
    // that is there in place (the same inode, through a link); it ends the test program when it
    // cannot write (the test cannot go on without its input).
    void writeFile(const QString& path, const QByteArray& bytes);
    QByteArray fileBytes(const QString& path) const; // empty when there is no file
    // The files directly in a folder (links to files too) with their bytes.
    QMap<QString, QByteArray> filesIn(const QString& folder) const;
    [[nodiscard]] bool remove(const QString& path);       // a file or a link, not followed
    [[nodiscard]] bool removeFolder(const QString& path); // with everything in it
    [[nodiscard]] bool rename(const QString& from, const QString& to);
    // Sets a file's modification time, as a program may (the status-change time moves to now, as it
    // does for every change a program makes).
    [[nodiscard]] bool setModified(const QString& path, qint64 modifiedMs);
    [[nodiscard]] bool hardLink(const QString& existing, const QString& newName);
    [[nodiscard]] bool symbolicLink(const QString& target, const QString& linkPath);
    void setTrustsFileTimes(const QString& folder, bool trusted);

    Calls calls() const;
    void resetCalls();

    using Disk::read;
    bool read(const QString& path, QByteArray* bytes, QString* cause, qint64 maxBytes) override;
    bool holds(const QString& path, const QByteArray& bytes) override;
    bool write(const QString& path, const QByteArray& bytes, Write how, QString* cause) override;
    bool list(const QString& folder, QStringList* names) override;
    FileLook look(const QString& path, Links links = Links::Own) override;
    bool trustsFileTimes(const QString& folder) override;
    bool makeFolder(const QString& path) override;
    QString canonicalPath(const QString& path) override;
    qint64 nowMs() override;

private:
    struct Node
    {
        FileLook::Kind kind = FileLook::Kind::File;
        QByteArray bytes; // a file's content, or a link's target in UTF-8
        quint64 inode = 0;
        quint64 links = 1;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
    };
    using NodePtr = std::shared_ptr<Node>;

    // The path a name lives at once the links on the way (and the last one, when followLast) are
    // followed; empty, with *error set to an errno value, when a folder on the way is missing or no
    // folder, or the links go round.
    QString resolve(const QString& path, bool followLast, int* error = nullptr) const;
    NodePtr nodeAt(const QString& resolved) const;
    NodePtr newNode(FileLook::Kind kind, const QByteArray& bytes);
    bool parentIsFolder(const QString& resolved) const;
    void touchFolderOf(const QString& resolved);
    void unlinkName(const QString& resolved);
    bool makeFolderLocked(const QString& path);
    // Every write of the disk puts a new file under the name, as a rename onto it does; editInPlace
    // changes the file that is there (its other names see it), as an editor may (writeFile).
    bool writeLocked(const QString& path, const QByteArray& bytes, QString* cause, bool editInPlace = false);
    qint64 nowNs() const { return m_nowMs * 1000000; }

    mutable std::mutex m_mutex;
    std::map<QString, NodePtr> m_names; // every name by its clean path; "/" is always there
    std::map<QString, bool> m_trust;    // folders whose trust was set, by clean path
    qint64 m_nowMs = StartMs;
    quint64 m_nextInode = 2;
    Calls m_calls;
};
