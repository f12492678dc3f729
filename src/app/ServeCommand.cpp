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

QString serveUsage()
{
    return QStringLiteral("Usage: quorvel serve PROJECT.prj [--port N] [--open] [--bind ADDRESS] [--drip N]\n");
}

QString serveHelp()
{
    return serveUsage() +
           QStringLiteral(
               "\nBuilds the project's site into a private preview folder and serves it at http://127.0.0.1:PORT/\n"
               "until stopped (Ctrl+C). The output folder is copied into the preview first, so the preview shows\n"
               "what the next build would make; the project file, the output folder, the server and the schedule\n"
               "are never changed. When an article, a template, the linked page or the project file changes, the\n"
               "preview is built again and an open page loads the new build by itself.\n"
               "\n"
               "  --port N        listen on port N (default: a free port, printed at the start)\n"
               "  --open          open the preview in the web browser\n"
               "  --bind ADDRESS  listen on another address than 127.0.0.1 (other machines can then see it)\n"
               "  --drip N        show the site as the next N scheduled turns will have published it\n"
               "\nExit codes: 1 the preview could not start, 2 wrong usage.\n");
}

struct ServeArguments
{
    QString projectPath;
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 0;
    int dripTurns = -1;
    bool open = false;
};

// "--name VALUE" or "--name=VALUE" at arguments[*i]; advances *i past a separate value.
bool optionValue(const QStringList& arguments, qsizetype* i, const QString& name, QString* value, bool* present)
{
    const QString& argument = arguments[*i];
    if (argument == name) {
        if (*i + 1 >= arguments.size()) {
            return false;
        }
        *value = arguments[++*i];
        *present = true;
        return true;
    }
    if (argument.startsWith(name + u'=')) {
        *value = argument.sliced(name.size() + 1);
        *present = true;
    }
    return true;
}

// Empty on success, else what is wrong.
QString parseArguments(const QStringList& arguments, ServeArguments* parsed)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString value;
        bool present = false;
        if (argument == QLatin1String("--open")) {
            parsed->open = true;
            continue;
        }
        if (!optionValue(arguments, &i, QStringLiteral("--port"), &value, &present)) {
            return QStringLiteral("--port needs a number");
        }
        if (present) {
            bool ok = false;
            const uint port = value.toUInt(&ok);
            if (!ok || port == 0 || port > 65535) {
                return QStringLiteral("--port needs a number from 1 to 65535, not \"%1\"").arg(value);
            }
            parsed->port = quint16(port);
            continue;
        }
        if (!optionValue(arguments, &i, QStringLiteral("--bind"), &value, &present)) {
            return QStringLiteral("--bind needs an address");
        }
        if (present) {
            if (!parsed->address.setAddress(value)) {
                return QStringLiteral("--bind needs an IP address such as 127.0.0.1 or ::1, not \"%1\"").arg(value);
            }
            continue;
        }
        if (!optionValue(arguments, &i, QStringLiteral("--drip"), &value, &present)) {
            return QStringLiteral("--drip needs a number of turns");
        }
        if (present) {
            bool ok = false;
            parsed->dripTurns = value.toInt(&ok);
            if (!ok || parsed->dripTurns < 0) {
                return QStringLiteral("--drip needs a number of turns (0 or more), not \"%1\"").arg(value);
            }
            continue;
        }
        if (argument.startsWith(u'-') || !parsed->projectPath.isEmpty()) {
            return QStringLiteral("unknown argument \"%1\"").arg(argument);
        }
        parsed->projectPath = argument;
    }
    return parsed->projectPath.isEmpty() ? QStringLiteral("name one project file") : QString();
}

} // namespace

int runServeCommand(const QStringList& arguments)
{
    if (CommandSupport::asksForHelp(arguments)) {
        return CommandSupport::printHelp(serveHelp());
    }
    ServeArguments parsed;
    const QString wrong = parseArguments(arguments, &parsed);
    if (!wrong.isEmpty()) {
        return CommandSupport::fail(serveCommandName, wrong, 2, serveUsage());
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
