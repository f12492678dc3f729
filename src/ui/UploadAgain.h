#pragma once

#include "Project.h"
#include "RunHost.h"
#include "UploadAfterBuild.h"

// "Upload Again": puts what the project's output folder holds into its remote directory without
// building, after an upload that failed or was stopped (its build left the pages there). The one
// place the window sends a folder without a build.
bool uploadOutputFolderAgain(const Project& project, RunHost& host, const UploadBuildOptions& options = {});
