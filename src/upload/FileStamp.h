#pragma once

#include <QByteArray>
#include <QFileInfo>

// A stamp of a local file that changes with every write to it and that no program can set back:
// "modified:changed" (modification and status-change times, milliseconds since the epoch). Equal
// stamps of one file at two moments mean it was not written in between, provided the first stamp was
// taken at least settleMs after the file's last change (a write within the same tick of a coarse
// file-system clock could otherwise leave both times as they were). Empty when no such stamp can be
// given: the file changed less than settleMs ago, or the system has no status-change time that
// programs cannot set (Windows).
QByteArray SettledFileStamp(const QFileInfo& file, qint64 settleMs);
