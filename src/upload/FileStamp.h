#pragma once

#include <QByteArray>
#include <QString>

// What one look at a local file tells: whether it is a regular file (a symbolic link is followed),
// its size, and its stamp.
//
// The stamp changes with every write to the file and no program can set it back: "modified:changed"
// (modification and status-change times, milliseconds since the epoch). Equal stamps of one file at
// two moments mean it was not written in between, provided the first stamp was taken at least
// settleMs after the file's last change (a write within the same tick of a coarse file-system clock
// could otherwise leave both times as they were). The stamp is empty when no such stamp can be given:
// the file changed less than settleMs ago, or the system has no status-change time that programs
// cannot set (Windows).
struct LocalFileState
{
    bool isFile = false;
    qint64 size = -1;
    QByteArray stamp;
};

// One stat() of the file: deciding about a thousand unchanged pages costs a thousand of them.
LocalFileState LookAtLocalFile(const QString& path, qint64 settleMs);
