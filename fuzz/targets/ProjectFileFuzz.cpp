// A project file of any bytes: loading never crashes and always gives a project; the loaded project
// saves into the same file (edited in place) and that file loads again.
#include "FtpClient.h"
#include "FuzzTarget.h"
#include "ProjectFile.h"
#include "ScheduledRun.h"

#include <QFile>

namespace {

// Answers every message without showing it; loading a project only informs or warns.
class SilentMessages : public MessageHost
{
public:
    MessageAnswer showMessage(const QString&, const QString&, MessageIcon, MessageButtons buttons) override
    {
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
};

void writeFile(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes.data(), bytes.size()) == bytes.size());
}

} // namespace

QUORVEL_FUZZ_TARGET(projectfile)
{
    static const QString loadedPath = FuzzInput::scratchPath(QStringLiteral("fuzzed.prj"));
    static const QString savedPath = FuzzInput::scratchPath(QStringLiteral("saved.prj"));
    const QByteArrayView bytes = FuzzInput::bytes(data, size);
    writeFile(loadedPath, bytes);
    writeFile(savedPath, bytes);

    FtpClientSettings ftp;
    QString remoteDirectory;
    QString error;
    FUZZ_CHECK(ReadProjectFtpSettings(loadedPath, &ftp, &remoteDirectory, &error));

    SilentMessages host;
    Project project;
    project.AutoRun = true;
    FUZZ_CHECK(LoadProject(project, loadedPath, host));
    (void)project.windowTitle();
    if (SaveProject(project, savedPath, host)) {
        Project again;
        again.AutoRun = true;
        FUZZ_CHECK(LoadProject(again, savedPath, host));
        FUZZ_CHECK(again.FilesListBox == project.FilesListBox);
        FUZZ_CHECK(again.FilesToUpdate == project.FilesToUpdate);
    }
    return 0;
}
