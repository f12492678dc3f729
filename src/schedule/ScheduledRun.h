#pragma once

#include "FtpClient.h"
#include "RunPhases.h"
#include "SftpClientSettings.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The scheduled run ("quorvel /auto"): for every project in "Schedule.ini" it picks at most one
// waiting article per due frequency, rebuilds the project's site from the articles published so far
// plus the new ones, refreshes the LATEST blocks of its listed site pages, uploads what the server
// lacks, records the new state in "Schedule.ini" and appends every failure to "Errors.txt". Nothing
// waits for a person: every message is written into "Errors.txt" and onto standard error.

struct ScheduledRunOptions
{
    // The current local time; asked once per project.
    std::function<QDateTime()> clock;
    // A uniform index from 0 to bound - 1; by default from a generator seeded from the clock when
    // the program starts.
    std::function<int(int bound)> randomIndex;
    // How long to wait for another copy of the program that holds "Schedule.ini".
    int lockTimeoutMs = 60000;
    // A copy that has held it this long without a sign of progress (a run marks its progress as its
    // articles and files move on) is named in "Errors.txt": it may hang.
    qint64 stalledLockMs = 15 * 60 * 1000;
    int connectTimeoutMs = 30000;
    int readTimeoutMs = 60000;
    // The phases of each project's generation run (default: directoryPhases()).
    std::function<RunPhases()> phases;
    // Where progress and every logged entry go as lines of text (default: standard error).
    std::function<void(const QString& line)> report;
    // For a window: the status text and bar before each project ("Uploading files for \"x.prj\"...",
    // position = project number from 1, maximum = number of projects), and a chance to repaint between
    // the items of a project's generation run.
    std::function<void(const QString& status, int position, int maximum)> progress;
    std::function<void()> processEvents;
    // When set, receives the FTP conversation (--verbose), the password shown as "****".
    std::function<void(const QString& line)> conversationLog;
    // The pauses before the second, third and fourth try of a transfer that failed for a passing cause.
    QList<int> retryPausesMs{1000, 2000, 4000};
};

struct ScheduledRunResult
{
    int projects = 0;       // sections served
    int failedProjects = 0; // turns that ended with an entry in "Errors.txt"
    int entries = 0;        // entries written into "Errors.txt"
};

// The whole run. False, with a message, only when the run could not start (the schedule list is
// locked by another copy of the program all the while, or cannot be read): nothing has changed then.
// Failures of single projects, and a log file that cannot be read or written, are told through
// options.report and do not stop the run.
[[nodiscard]] bool RunScheduledUploads(const ScheduledRunOptions& options, ScheduledRunResult* result, QString* error);

// The FTP client's settings and the remote directory, read from the FTPSpecific section of a
// project file before the project itself is loaded.
// False with a message naming the file when it cannot be read.
[[nodiscard]] bool ReadProjectFtpSettings(const QString& projectPath, FtpClientSettings* settings,
                                          QString* remoteDirectory, QString* error);

// The same for either protocol: *sftp tells which the project uses, and the settings of that one are set;
// *sessions, when given, how many sessions an upload may use (FTPConnections).
[[nodiscard]] bool ReadProjectConnection(const QString& projectPath, FtpClientSettings* ftp, SftpClientSettings* sftp,
                                         bool* usesSftp, QString* remoteDirectory, QString* error,
                                         int* sessions = nullptr);

// Removes the first waiting file equal to name (TextHelpers::pathsEqual) and the type at the same
// position.
void RemoveScheduledFile(QByteArrayView name, QByteArrayList& waiting, QByteArrayList& types);

// A uniform index from 0 to bound - 1 from the program's generator, seeded from the clock once.
int programRandomIndex(int bound);
