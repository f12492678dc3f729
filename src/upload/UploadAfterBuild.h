#pragma once

#include "FtpClient.h"
#include "FtpEarlySession.h"
#include "Project.h"
#include "RunHost.h"
#include "RunState.h"

#include <functional>
#include <memory>

// The ending of a run started as "Process And Upload All Files Now!": upload what the run produced,
// or, with scheduled uploads enabled, register the project's articles in "Schedule.ini" instead.
// Failures are told through the host; the run completes either way.
void UploadOrSchedule(Project& project, RunState& state, RunHost& host, FtpClient& client);

struct UploadBuildOptions
{
    // Send only pages that changed, as the project's UploadChangedOnly setting does.
    bool changedOnly = false;
    // Lines for the user that are no failure: retries, a server that cannot rename, a summary.
    std::function<void(const QString& line)> log;
    // From StartEarlyUploadSession(): the session opened while the pages were made. Not owned.
    FtpEarlySession* earlySession = nullptr;
};

// Opens the FTP session of the upload that follows a build ahead, on a thread of its own, so that
// connecting, logging in, listing the folder and reading the upload record overlap the build
// (FtpEarlySession). Null when the run will not upload (scheduled uploads) or the passwords cannot be
// used (UploadBuild then says so).
std::unique_ptr<FtpEarlySession> StartEarlyUploadSession(const Project& project);

// Puts the run's article pages, its directory pages, the newest article page, the linked page and
// then the sitemap and feed into the remote directory, each under its bare file name and safely (FtpPublisher: never a
// part of a page under its name; passing failures tried again). With UploadChangedOnly (or options.changedOnly) a page
// the server already holds as this program last sent it is skipped. Progress: the bar's maximum is the number of
// article pages plus directory pages. A file refused for good does not stop the others; at the end one "Warning" names
// every file that failed. True when every file was put.
bool UploadBuild(const Project& project, const RunState& state, RunHost& host, FtpClient& client,
                 const UploadBuildOptions& options = {});

// Registers the project's article files with the chosen frequency, asking first to save an untitled
// project. Tells "Schedule Completed" or "Schedule Not Completed". True when registered.
bool ScheduleBuild(Project& project, RunHost& host);
