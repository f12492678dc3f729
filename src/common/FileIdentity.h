#pragma once

#include <QByteArray>
#include <QString>

// Who a file is and which of its versions, from one stat() and without reading it: its device, inode,
// size, and modification and status-change times to the nanosecond, as bytes to compare (their layout
// is this machine's and may change with the program). Every write sets the status-change
// time and no program can set it back, so a file whose identity is the same at two moments was not
// written in between, provided the first look came at least settleMs after its last change (a write
// within the same tick of a coarse file-system clock could otherwise leave every field as it was).
//
// Empty when no such promise can be given: the file is missing or no regular file, it changed less
// than settleMs before nowMs, or the system keeps no status-change time that programs cannot set
// (Windows). With FileLinks::Refuse, a symbolic link or a file with a second name (a hard link) is
// refused as well: writing under another name could change it without a write to this one.
enum class FileLinks
{
    Follow, // a symbolic link stands for its target
    Refuse
};

// plainFile, when given, is set to whether path itself is a regular file (no link), which
// FileLinks::Follow finds out on the way: one lstat() for a regular file, a stat() more for a link.
QByteArray fileIdentity(const QString& path, FileLinks links, qint64 nowMs, qint64 settleMs, bool* plainFile = nullptr);
