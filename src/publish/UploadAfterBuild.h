#pragma once

#include "FtpClient.h"
#include "Project.h"
#include "Publisher.h"
#include "RunHost.h"
#include "RunState.h"

#include <functional>
#include <optional>

// What an upload did, for a summary.
struct UploadCounts
{
    int sent = 0;
    int unchanged = 0;
    int failed = 0;
};

struct UploadBuildOptions
{
    // Send only pages that changed, as the project's UploadChangedOnly setting does.
    bool changedOnly = false;
    // Lines for the user that are no failure: retries, a server that cannot rename, a summary.
    std::function<void(const QString& line)> log;
    // The FTP conversation and the client's notices (FtpClientSettings).
    std::function<void(const QString& line)> conversationLog;
    std::function<void(const QString& line)> notice;
    // Filled when the upload ends, when set.
    UploadCounts* counts = nullptr;
    // SFTP: asked for the passphrase of a key file that needs one and has none stored (a person at a
    // terminal); unset: nobody is asked.
    std::function<std::optional<QString>(const QString& keyFile)> askPassphrase;
    // After each file: how far the upload is, how fast it goes and how long it may still take.
    std::function<void(const PublishProgress& progress)> progress;
};

// Puts the run's article pages, its directory pages, the newest article page, the linked page and
// then the sitemap and feed (each stage once the one before is in place, on as many sessions as FTPConnections
// asks) into the remote directory, each under its bare file name and safely (Publisher: never a
// part of a page under its name; passing failures tried again). With UploadChangedOnly (or options.changedOnly) a page
// the server already holds as this program last sent it is skipped. Progress: the bar's maximum is the number of
// article pages plus directory pages. A file refused for good does not stop the others; at the end one "Warning" names
// every file that failed. True when every file was put. A project set to SFTP goes by SFTP, with the
// client's time-outs and options' logs (the FTP client is then not used).
bool UploadBuild(const Project& project, const RunState& state, RunHost& host, FtpClient& client,
                 const UploadBuildOptions& options = {});

// Puts files into the project's remote directory on one session, as UploadBuild does: the progress
// bar counts the first `counted` files; once all were put, the remote names in withdrawn (site files
// the build no longer needs) are removed. True when every file was put; otherwise one "Warning"
// through the host names every file that failed.
bool UploadFiles(const Project& project, const QList<PublishFile>& files, int counted, RunHost& host, FtpClient& client,
                 const UploadBuildOptions& options = {}, const QStringList& withdrawn = {});
