#pragma once

#include <QByteArray>
#include <QString>

// Who a file is and which of its versions, from one lstat() and without reading it: its device, inode,
// size, and modification and status-change times to the nanosecond, as bytes to compare (their layout
// is this machine's and may change with the program). Every write sets the status-change time and no
// program can set it back on the file systems that trustsFileTimes() names, so a file whose identity
// is the same at two moments was not written in between, provided the first look came at least
// settleMs after its last change (a write within the same tick of a coarse file-system clock could
// otherwise leave every field as it was).
//
// Empty when no such promise can be given: the file is missing, a symbolic link (its target could
// be changed or swapped without a change to the link) or no regular file, or it changed less than
// settleMs before nowMs; with FileNames::One also when the file has a second name (a hard link, under
// which it could be written). Always empty on Windows, where programs can set every time a file keeps.
enum class FileNames
{
    Any,
    One
};

// plainFile, when given, is set to whether path is a regular file (no link), whether or not an
// identity could be given.
QByteArray fileIdentity(const QString& path, FileNames names, qint64 nowMs, qint64 settleMs, bool* plainFile = nullptr);

// Whether the file system that holds folder keeps status-change times that no program can set and
// that a look always reads fresh: local Linux file systems (ext4, XFS, btrfs, tmpfs and the like).
// Network file systems may answer a look from a cache while a read gets new bytes, and others keep
// times programs can set (FAT, NTFS, shares of Windows machines); everything off Linux is left out.
bool trustsFileTimes(const QString& folder);

// The identity of the program file this process runs (not of a file put in its place since it
// started); empty when it cannot be looked at.
QByteArray runningProgramIdentity();

// Which file stands at path now, for data read ahead of its use (a symbolic link is followed): device
// and inode tell another file that took the name (an atomic save), size and both times a write to the
// same file. "-" when nothing is there; empty when it cannot be told (then no two looks count as the
// same), always on Windows. Unlike fileIdentity() it promises nothing about writes in the same clock
// tick: the same version later only says the file was not replaced or visibly written meanwhile.
QByteArray fileVersion(const QString& path);
