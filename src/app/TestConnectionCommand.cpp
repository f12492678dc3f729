#include "Commands.h"
#include "ConsoleMessageHost.h"
#include "FtpSettings.h"
#include "ProjectFile.h"

#include <QFileInfo>

#include <cstdio>

namespace {

// Loading is silent unless it fails: the "Project Loaded" note would only hide the test's result.
class QuietLoadHost : public MessageHost
{
public:
    MessageAnswer showMessage(const QString& title, const QString& text, MessageIcon icon,
                              MessageButtons buttons) override
    {
        if (icon == MessageIcon::Warning) {
            return m_console.showMessage(title, text, icon, buttons);
        }
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    }

private:
    ConsoleMessageHost m_console;
};

void printError(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

} // namespace

// "Test This Connection" for a project file: 0 when the connection worked, 1 when it did not.
int runTestConnectionCommand(const QStringList& arguments)
{
    if (arguments.size() != 1) {
        printError(QStringLiteral("Usage: quorvel test-connection PROJECT.prj\n"));
        return 2;
    }
    const QString path = QFileInfo(arguments.first()).absoluteFilePath();
    if (!QFileInfo::exists(path)) {
        printError(QStringLiteral("quorvel test-connection: %1: no such file\n").arg(arguments.first()));
        return 1;
    }
    Project project;
    QuietLoadHost loadHost;
    if (!LoadProject(project, path, loadHost)) {
        return 1;
    }
    FtpClient client;
    ConsoleMessageHost host;
    return testConnection(project, client, host) ? 0 : 1;
}
