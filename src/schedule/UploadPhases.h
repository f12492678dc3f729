#pragma once

#include "FtpClient.h"
#include "Project.h"
#include "RunHost.h"
#include "RunPhases.h"
#include "RunState.h"
#include "UploadAfterBuild.h"

// The ending of a run started as "Process And Upload All Files Now!": upload what the run produced
// (UploadBuild), or, with scheduled uploads enabled, register the project's articles in
// "Schedule.ini" instead (ScheduleBuild). Nothing when the run was stopped. Failures are told through
// the host; the run completes either way. True when the upload or the registration went well.
bool UploadOrSchedule(Project& project, RunState& state, RunHost& host, FtpClient& client,
                      const UploadBuildOptions& options = {});

// RunPhases::uploadOrSchedule on client: UploadOrSchedule, false when an upload was wanted and did not
// complete (failed or stopped), so that the run leaves the project as before the build. succeeded,
// when given, is UploadOrSchedule's answer (a failed registration is no success, yet the run completes).
bool uploadOrSchedulePhase(Project& project, RunState& state, RunHost& host, FtpClient& client,
                           const UploadBuildOptions& options = {}, bool* succeeded = nullptr);

// Every phase of a generation run: the directory pages, their links, the linked page, and
// UploadOrSchedule at the end of a "Process And Upload All Files Now!" run, on a connection of its own
// with the client's default time-outs. succeeded, when given, is set by that ending.
RunPhases fullPhases(const UploadBuildOptions& options = {}, bool* succeeded = nullptr);

// Registers the project's article files with the chosen frequency, asking first to save an untitled
// project. Tells "Schedule Completed" or "Schedule Not Completed". True when registered.
bool ScheduleBuild(Project& project, RunHost& host);
