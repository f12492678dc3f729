/*
 * Ends a generation run by either uploading its files or registering them for scheduled upload, as
 * the project's settings choose. fullPhases puts this ending into the set of phases as a callback,
 * which calls uploadOrSchedulePhase and through it UploadOrSchedule.
 */
#include "UploadPhases.h"

#include "DirectoryPhases.h"
#include "ScheduleList.h"

bool UploadOrSchedule(Project& project, RunState& state, RunHost& host, FtpClient& client,
                      const UploadBuildOptions& options)
{
    if (host.stopRequested()) {
        return false; // a stopped build neither uploads nor registers anything
    }
    return project.settings.chkEnableSchedule ? ScheduleBuild(project, host)
                                              : UploadBuild(project, state, host, client, options);
}

bool uploadOrSchedulePhase(Project& project, RunState& state, RunHost& host, FtpClient& client,
                           const UploadBuildOptions& options, bool* succeeded)
{
    // A run that only registers counts as complete even when registering failed or the run was
    // stopped; with uploading, the result of the upload decides. The caller's succeeded flag gets
    // the plain answer in both cases.
    const bool registers = project.settings.chkEnableSchedule;
    const bool done = UploadOrSchedule(project, state, host, client, options);
    if (succeeded) {
        *succeeded = done;
    }
    return done || registers;
}

RunPhases fullPhases(const UploadBuildOptions& options, bool* succeeded)
{
    RunPhases phases = directoryPhases();
    // The options are copied into the callback, but succeeded is kept as a pointer, so its target
    // must outlive the phases.
    phases.uploadOrSchedule = [options, succeeded](Project& project, RunState& state, RunHost& host) {
        FtpClient client;
        return uploadOrSchedulePhase(project, state, host, client, options, succeeded);
    };
    return phases;
}

bool ScheduleBuild(Project& project, RunHost& host)
{
    if (project.Untitled) {
        const MessageAnswer answer = host.showMessage(
            QStringLiteral("Question"),
            QStringLiteral("You need to save the project before scheduling files. Would you like to save now?"),
            MessageIcon::Question, MessageButtons::YesNo);
        if (answer == MessageAnswer::Yes) {
            host.saveProject();
        }
    }
    // Asked again because the save may have been declined or may not have gone through;
    // registering needs the project's path.
    if (project.Untitled) {
        host.showMessage(QStringLiteral("Schedule Not Completed"),
                         QStringLiteral("The project has not been saved. No scheduling will occur for this project."),
                         MessageIcon::Warning, MessageButtons::Ok);
        return false;
    }
    QString error;
    if (!RegisterProject(project.ProjectPath, project.FilesListBox, project.settings.comboUploadFrequency, &error)) {
        host.showMessage(QStringLiteral("Schedule Not Completed"),
                         QStringLiteral("The files could not be scheduled due to the following error: \r\n\r\n") +
                             error,
                         MessageIcon::Warning, MessageButtons::Ok);
        return false;
    }
    host.showMessage(QStringLiteral("Schedule Completed"), QStringLiteral("Scheduling of files has been completed."),
                     MessageIcon::Information, MessageButtons::Ok);
    return true;
}
