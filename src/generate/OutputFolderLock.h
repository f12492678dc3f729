#pragma once

#include <QString>

// Held by a build for as long as it writes into an output folder, so that two builds into one folder
// (the window and a scheduled run, two commands) never interleave their pages: the second is refused
// before it writes. On Linux and macOS an advisory lock on the folder itself, which the system drops
// with the process (a killed build leaves nothing behind, and no file in the folder a web server
// serves); on Windows a lock file in the data folder named after the folder.
class OutputFolderLock
{
public:
    OutputFolderLock() = default;
    ~OutputFolderLock();
    OutputFolderLock(const OutputFolderLock&) = delete;
    OutputFolderLock& operator=(const OutputFolderLock&) = delete;

    // False with *error naming the folder when another build holds it. A folder that cannot be locked
    // (not there on this machine's disk, a file system without locks) is no refusal: the build goes on
    // as it always did.
    [[nodiscard]] bool tryLock(const QString& folder, QString* error);

private:
    void* m_held = nullptr; // what the platform file keeps while the lock is held
};
