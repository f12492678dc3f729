#pragma once

#include "FtpClient.h"
#include "Project.h"
#include "RunHost.h"
#include "RunState.h"

// The ending of a run started as "Process And Upload All Files Now!": upload what the run produced,
// or, with scheduled uploads enabled, register the project's articles in "Schedule.ini" instead.
// Failures are told through the host; the run completes either way.
void UploadOrSchedule(Project& project, RunState& state, RunHost& host, FtpClient& client);

// Puts the run's article pages, its directory pages, the newest article page, the linked page and
// then the sitemap and feed into the remote directory, each under its bare file name. Progress: the bar's maximum is
// the number of article pages plus directory pages. On the first failure the connection is closed and a "Warning" names
// the error; the rest is not sent. True when every file was put.
bool UploadBuild(const Project& project, const RunState& state, RunHost& host, FtpClient& client);

// Registers the project's article files with the chosen frequency, asking first to save an untitled
// project. Tells "Schedule Completed" or "Schedule Not Completed". True when registered.
bool ScheduleBuild(Project& project, RunHost& host);
