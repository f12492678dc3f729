#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes with the fewest system calls the platform allows: a build reads and
// writes tens of thousands of small files, and each extra stat or access shows in its time.
// Where a path needs Qt's own file handling (an empty name, a resource path) or the platform has no
// fast form, the answer is Unsupported and the caller uses QFile.
namespace FastFileIo {

enum class Result
{
    Done,
    Failed,
    Unsupported
};

// Reads the whole file: open, one size query, the reads, close. On failure *cause is the system's
// text for the error, "is a folder, not a file", or Disk::tooLargeCause(maxBytes) for a file larger
// than maxBytes (when not negative).
Result readAll(const QString& path, QByteArray* bytes, QString* cause, qint64 maxBytes);

// Sets *holds when path is a regular file that holds exactly these bytes (a missing file does not).
Result holdsExactly(const QString& path, const QByteArray& bytes, bool* holds);

enum class Replace
{
    Truncate, // open with truncation: for a file that is not expected to be there
    InPlace   // write over the old bytes, then cut the file to the new length
};

// Creates or replaces the file's content with the bytes: open, write, (cut,) close. On failure *cause
// is the system's text for the error. InPlace over a file that holds bytes takes the disk space for
// the new bytes first, so that a full disk leaves the old bytes as they were; where the file system
// cannot do that, nothing is written and the answer is Unsupported. That includes the file systems
// that write changed blocks to new places (btrfs, ZFS, bcachefs), where a reservation succeeds but
// keeps nothing. Not caught: XFS, whose reservation holds except over blocks a file shares with a
// copy (cp --reflink); an overwrite of such a file can still fail midway on a full disk.
Result writeAll(const QString& path, const QByteArray& bytes, QString* cause, Replace replace);

} // namespace FastFileIo
