#include "UploadAgain.h"

#include "FtpClient.h"
#include "UploadOutputFolder.h"

// The folder's files go in the order of an upload after a build (UploadOutputFolder), from the folder
// a build of the project writes into.
bool uploadOutputFolderAgain(const Project& project, RunHost& host, const UploadBuildOptions& options)
{
    FtpClient client;
    return UploadOutputFolder(project, host, client, options);
}
