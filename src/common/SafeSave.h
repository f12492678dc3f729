#pragma once

#include <QByteArray>
#include <QString>

// Replacing a file so that it always holds either its old or its new content, whatever happens in
// between (a crash, a kill, a full disk): the bytes go into a temporary file beside it, which is
// written to the disk and then renamed over the old file.
//
// The temporary file is named "NAME.quorvel-save-" followed by six letters or digits. A save that
// was killed between creating it and the rename leaves it behind; the next save of the same file
// removes every such name of that file that no save is still writing. Only names of exactly that
// form are touched, so a user's "NAME.backup" or "NAME.old" is never removed.
namespace SafeSave {

// Writes bytes into path (into the file a symbolic link points at, when path is one), keeping an
// existing file's permissions. False with *cause set to the system's text for what failed; the old
// file is then unchanged and no temporary file is left.
[[nodiscard]] bool write(const QString& path, const QByteArray& bytes, QString* cause);

// True when fileName is a temporary name of a save of the file named finalName (both without folder).
bool isTemporaryNameOf(const QString& fileName, const QString& finalName);

// Removes the temporary files that killed saves of path left beside it.
void removeLeftovers(const QString& path);

} // namespace SafeSave
