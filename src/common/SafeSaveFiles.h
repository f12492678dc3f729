#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

// The platform's part of a safe save (SafeSave.h): what Qt's file classes do not offer.
namespace SafeSaveFiles {

// Marks the open temporary file as being written, so that removeIfUnused passes it by; the mark goes
// with the process (a killed save leaves an unmarked file). False when the file was removed before
// the mark took hold: the caller starts again with a new file.
[[nodiscard]] bool markInUse(QFile& file);
// The names in folder that start with prefix (exactly, letter case included); one pass over the
// folder without a query per name, as it may be an output folder of thousands of pages.
QStringList namesStartingWith(const QString& folder, const QString& prefix);
// Removes the file at path unless a save is writing it (a symbolic link is removed, not followed).
void removeIfUnused(const QString& path);
// Gives the open temporary file the permissions of the file at existingPath. A file system that keeps
// no permissions (FAT through FUSE, some shares) refuses a chmod as not implemented, not permitted or
// not supported: the save goes on without them, as it would on such a file system anyway. False with
// *cause set on any other refusal.
[[nodiscard]] bool keepPermissions(QFile& file, const QString& existingPath, QString* cause);
// Forces the written bytes to the disk; false with *cause set when the system refuses.
[[nodiscard]] bool syncToDisk(QFile& file, QString* cause);
// Renames the open, filled temporary file onto to, replacing to in one step, and closes it; false
// with *cause set when it fails (the file is then closed too). Where the platform allows, the file stays
// open, and so marked in use, until it has its final name.
[[nodiscard]] bool replaceAndClose(QFile& file, const QString& to, QString* cause);

} // namespace SafeSaveFiles
