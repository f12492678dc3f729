#include "CommandHelp.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "OpenInBrowser.h"
#include "PreviewServer.h"
#include "Terminal.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

const char serveCommandName[] = "serve";

struct ServeArguments
{
    QString projectPath;
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 0;
    int dripTurns = -1;
    bool open = false;
};

// Empty on success, else what is wrong.
QString parseArguments(const CommandArguments& arguments, ServeArguments* parsed)
{
    if (arguments.operands.size() != 1) {
        return QStringLiteral("name one project file");
    }
    parsed->projectPath = arguments.operands.first();
    parsed->open = arguments.has("--open");
    if (const std::optional<QString> value = arguments.value("--port")) {
        bool ok = false;
        const uint port = value->toUInt(&ok);
        if (!ok || port == 0 || port > 65535) {
            return QStringLiteral("--port needs a number from 1 to 65535, not \"%1\"").arg(*value);
        }
        parsed->port = quint16(port);
    }
    if (const std::optional<QString> value = arguments.value("--bind")) {
        if (!parsed->address.setAddress(*value)) {
            return QStringLiteral("--bind needs an IP address such as 127.0.0.1 or ::1, not \"%1\"").arg(*value);
        }
    }
    if (const std::optional<QString> value = arguments.value("--drip")) {
        bool ok = false;
        parsed->dripTurns = value->toInt(&ok);
        if (!ok || parsed->dripTurns < 0) {
            return QStringLiteral("--drip needs a number of turns (0 or more), not \"%1\"").arg(*value);
        }
    }
    return QString();
}

} // namespace

int runServeCommand(const CommandArguments& arguments)
{
    ServeArguments parsed;
    const QString wrong = parseArguments(arguments, &parsed);
    if (!wrong.isEmpty()) {
        return CommandSupport::fail(serveCommandName, wrong, 2,
                                    commandUsage(*findNamedCommand(QString::fromLatin1(serveCommandName))));
    }
    const QString path = CommandSupport::absolutePath(parsed.projectPath);
    if (!QFileInfo(path).isFile()) {
        return CommandSupport::fail(serveCommandName, path + QStringLiteral(": no such project file"));
    }

    PreviewServer::Options options;
    options.build.projectPath = path;
    options.build.dripTurns = parsed.dripTurns;
    options.address = parsed.address;
    options.port = parsed.port;
    PreviewServer server(options);
    QString error;
    if (!server.start(&error)) {
        return CommandSupport::fail(serveCommandName, error);
    }
    if (!parsed.address.isLoopback()) {
        Terminal::print(
            stderr,
            QStringLiteral("The preview listens on %1: other machines can see it.\n").arg(parsed.address.toString()));
    }
    Terminal::print(stdout,
                    QStringLiteral("Serving the preview of %1 at %2 (Ctrl+C stops it)\n").arg(path, server.address()));
    if (parsed.open && !openInBrowser(server.address())) {
        Terminal::print(
            stderr, QStringLiteral("The web browser could not be started; open %1 yourself.\n").arg(server.address()));
    }
    return QCoreApplication::exec();
}
