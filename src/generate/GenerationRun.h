#pragma once

#include "Project.h"
#include "RunHost.h"
#include "RunPhases.h"
#include "RunState.h"

#include <QString>

enum class RunStart
{
    Process,          // "Process All Files Now!": pages are written, nothing is uploaded
    ProcessAndUpload, // "Process And Upload All Files Now!": then upload, or schedule when enabled
    Scheduled         // a scheduled turn (project.AutoRun): no questions, every page written, no upload
};

enum class RunOutcome
{
    Completed, // every step ran, the completion step included
    Stopped,   // a check failed or the Summary was cancelled: nothing changed
    Failed,    // an error ended the run part-way (already reported through the host)
    // Every page was made but their upload failed or was stopped (reported through the host): the
    // project must be left as it was before the build, as after Failed, so that the next build makes
    // the same pages again; the pages are in the output folder for an upload without a build.
    UploadIncomplete
};

// How a run ended and what it worked with: the article pages it recorded, its output folder and its
// directory pages (empty when it stopped before the article pages).
struct RunResult
{
    RunOutcome outcome = RunOutcome::Stopped;
    RunState state;
};

// One generation run over the project's article files: checks, Summary, article pages, then the
// phases (directory pages, links, linked page, upload or scheduling) and completion.
[[nodiscard]] RunResult runGenerationWithState(Project& project, RunHost& host, RunStart start,
                                               const RunPhases& phases);

// The same run, for callers that only need to know how it ended.
RunOutcome runGeneration(Project& project, RunHost& host, RunStart start, const RunPhases& phases);
