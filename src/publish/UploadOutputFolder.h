#pragma once

#include "FtpClient.h"
#include "Project.h"
#include "Publisher.h"
#include "RunHost.h"
#include "UploadAfterBuild.h"

#include <QList>
#include <QString>

// What an upload without a build sends from folder: every regular file directly in it, except the
// temporary files of saves and uploads, in the order an upload after a build keeps, so that no page
// on the server links to one it does not have yet: first the article pages and every other file, then
// the directory pages, the linked page, and last the sitemaps, robots.txt and the feed. Sorted by name
// within each group. False when the folder cannot be listed.
[[nodiscard]] bool filesOfOutputFolder(const Project& project, const QString& folder, SendWhen when,
                                       QList<PublishFile>* files);

// Puts what the project's output folder holds into its remote directory without building (after an
// upload that failed or was stopped, whose build left the pages there): as UploadBuild, with the
// project's UploadChangedOnly or options.changedOnly sending only what changed. *folder, when given,
// is the folder that was sent. True when every file was put; a folder that is not there, or a failed
// file, is told through the host.
bool UploadOutputFolder(const Project& project, RunHost& host, FtpClient& client,
                        const UploadBuildOptions& options = {}, QString* folder = nullptr);
