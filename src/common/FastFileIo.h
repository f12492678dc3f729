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

// Reads the whole file: open (without waiting), one size query, the reads, close. On failure *cause is
// the system's text for the error, "is a folder, not a file", "is not a regular file", or
// Disk::tooLargeCause(maxBytes) for a file larger than maxBytes (when not negative).
Result readAll(const QString& path, QByteArray* bytes, QString* cause, qint64 maxBytes);

// Sets *holds when path is a regular file that holds exactly these bytes (a missing file does not).
Result holdsExactly(const QString& path, const QByteArray& bytes, bool* holds);

enum class Replace
{
    New, // a file that is not expected to be there: no look first (one that is there is replaced)
    // Over the file that is there, keeping its permissions. A symbolic link to a file is Unsupported
    // (SafeSave writes through it); one that leads nowhere is replaced, never followed.
    Existing
};

// Puts the bytes under path so that path always names the old file or the new one, whole: they are
// written into a temporary file beside it (SafeSave's name form), which is closed and renamed onto
// path. Unlike SafeSave nothing is forced to the disk: a build writes thousands of pages, and a kill
// or a full disk, not a power cut, is what must never cut one. A FIFO, a device or a folder at path is
// refused (Failed); on failure *cause is the system's text and no temporary file is left.
Result writeAll(const QString& path, const QByteArray& bytes, QString* cause, Replace replace);

} // namespace FastFileIo
