#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>

// Replacing a file so that it always holds either its old or its new content, whatever happens in
// between (a crash, a kill, a full disk): the bytes go into a temporary file beside it, which is
// written to the disk and then renamed over the old file.
//
// The temporary file is named "NAME.quorvel-save-" followed by six letters or digits. A save that
// was killed between creating it and the rename leaves it behind; the next save of the same file
// removes every such name of that file that no save is still writing. Only names of exactly that
// form are touched, so a user's "NAME.backup" or "NAME.old" is never removed.
//
// On Windows a file open for writing cannot be renamed, so a save closes its temporary file just
// before the rename; a second save of the same file that looks for leftovers in that moment may remove
// it, and the first save then fails (the old file stays as it was). Elsewhere the file stays locked
// until it has its final name.
namespace SafeSave {

enum class Leftovers
{
    OfThisFile,   // after each save, look for leftovers of the saved file
    OncePerFolder // after the first save into a folder in this run, remove every leftover in it: for
                  // many saves into one folder, where a look after each would scan it again each time
};

struct Options
{
    Leftovers leftovers = Leftovers::OfThisFile;
    // Called with the finished temporary file's path just before it is renamed (for tests).
    std::function<void(const QString& temporaryPath)> beforeReplace;
    // Force the bytes to the disk before the rename. Off for pages, which come by the thousand and
    // must survive a kill or a full disk, not a power cut.
    bool forceToDisk = true;
};

// Writes bytes into path (into the file a symbolic link points at, when path is one), keeping an
// existing file's permissions. False with *cause set to the system's text for what failed; the old
// file is then unchanged and no temporary file is left.
[[nodiscard]] bool write(const QString& path, const QByteArray& bytes, QString* cause, const Options& options = {});

// True when fileName is a temporary name of a save of the file named finalName (both without folder).
bool isTemporaryNameOf(const QString& fileName, const QString& finalName);

// True when fileName is the temporary name of a save of any file (without folder).
bool isTemporaryName(const QString& fileName);

// Removes the temporary files that killed saves of path left beside it.
void removeLeftovers(const QString& path);

// Removes the temporary files that killed saves of any file left in folder.
void removeLeftoversInFolder(const QString& folder);

// Writes every byte. A write the disk cuts short returns fewer bytes without an error of its own
// (errorString() says "Unknown error"); the next write fails with the system's cause ("No space left
// on device"), which is what the user must read.
bool writeWhole(QFileDevice& file, const QByteArray& bytes);

} // namespace SafeSave
