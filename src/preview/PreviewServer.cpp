#include "PreviewServer.h"

#include "PreviewRequest.h"
#include "ReloadScript.h"
#include "Terminal.h"
#include "TextHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSet>
#include <QTcpServer>

#include <cstdio>

namespace {

using Status = QHttpServerResponder::StatusCode;

QByteArray contentTypeOf(const QString& path, bool page)
{
    if (page) {
        return "text/html";
    }
    static const QHash<QString, QByteArray> types = {
        {QStringLiteral("css"), "text/css"},          {QStringLiteral("js"), "text/javascript"},
        {QStringLiteral("xml"), "application/xml"},   {QStringLiteral("txt"), "text/plain"},
        {QStringLiteral("json"), "application/json"}, {QStringLiteral("png"), "image/png"},
        {QStringLiteral("jpg"), "image/jpeg"},        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("gif"), "image/gif"},         {QStringLiteral("svg"), "image/svg+xml"},
        {QStringLiteral("webp"), "image/webp"},       {QStringLiteral("ico"), "image/x-icon"},
        {QStringLiteral("pdf"), "application/pdf"},   {QStringLiteral("woff2"), "font/woff2"},
    };
    return types.value(QFileInfo(path).suffix().toLower(), "application/octet-stream");
}

void say(const QString& line)
{
    Terminal::print(stderr, line + u'\n');
}

} // namespace

PreviewServer::PreviewServer(const Options& options, QObject* parent)
    : QObject(parent), m_options(options), m_folder(options.build.projectPath)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(m_options.debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &PreviewServer::rebuild);
    // An editor that saves by writing a new file and renaming it ends the file's watch: the folders are
    // watched too, and every build watches the files again.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_debounce, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_debounce, qOverload<>(&QTimer::start));
    m_server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        handle(request, std::move(responder));
    });
}

bool PreviewServer::start(QString* error)
{
    if (!m_folder.acquire(error)) {
        return false;
    }
    // Listening first: a port in use is told at once, and requests wait for the first build anyway
    // (it runs before the event loop does).
    auto* socket = new QTcpServer(&m_server);
    if (!socket->listen(m_options.address, m_options.port)) {
        *error = QStringLiteral("The preview cannot listen on %1 port %2: %3")
                     .arg(m_options.address.toString())
                     .arg(m_options.port)
                     .arg(socket->errorString());
        return false;
    }
    m_server.bind(socket);
    m_port = socket->serverPort();
    rebuild();
    return true;
}

QString PreviewServer::address() const
{
    // Listening on every address, the preview is opened through the loopback one.
    const QHostAddress& a = m_options.address;
    QString host = a == QHostAddress::AnyIPv4 || a == QHostAddress::Any ? QStringLiteral("127.0.0.1")
                   : a == QHostAddress::AnyIPv6                         ? QStringLiteral("::1")
                                                                        : a.toString();
    if (host.contains(u':')) {
        host = u'[' + host + u']';
    }
    return QStringLiteral("http://%1:%2/").arg(host).arg(m_port);
}

void PreviewServer::rebuild()
{
    const QDateTime started = QDateTime::currentDateTimeUtc();
    const PreviewBuildResult result = buildPreview(m_options.build, m_folder);
    ++m_build;
    if (result.completed) {
        m_frontPage = result.frontPage;
        m_pageExtension = result.pageExtension;
        say(QStringLiteral("Preview built: %1 article page(s).").arg(result.pages));
    } else if (!result.error.isEmpty()) {
        say(result.error);
    }
    watch(result.watched);
    // The watches are made anew after the build, so a change while it ran may have gone unseen: a
    // file written since the build began (and not in the future, which would build for ever) starts
    // the next one.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString& file : result.watched) {
        const QDateTime changed = QFileInfo(file).lastModified().toUTC();
        if (changed >= started && changed <= now) {
            m_debounce.start();
            break;
        }
    }
}

void PreviewServer::watch(const QStringList& files)
{
    // Watched anew after every build: a file replaced under its name, or added to the project, is
    // watched from then on.
    const QStringList before = m_watcher.files() + m_watcher.directories();
    if (!before.isEmpty()) {
        m_watcher.removePaths(before);
    }
    QSet<QString> seen;
    QStringList paths;
    for (const QString& file : files) {
        const QFileInfo info(file);
        for (const QString& path : {info.absoluteFilePath(), info.absolutePath()}) {
            if (!seen.contains(path) && QFileInfo::exists(path)) {
                seen.insert(path);
                paths.append(path);
            }
        }
    }
    const QStringList failed = paths.isEmpty() ? QStringList() : m_watcher.addPaths(paths);
    if (!failed.isEmpty()) {
        say(QStringLiteral("Changes to %1 file(s) are not noticed (the system's limit of watched files?), "
                           "for example %2.")
                .arg(failed.size())
                .arg(QDir::toNativeSeparators(failed.first())));
    }
}

bool PreviewServer::hostAllowed(const QByteArray& host) const
{
    // A page elsewhere could have its own host name resolve to this machine and read the preview
    // through the browser; on the loopback address only the loopback names are answered.
    if (!m_options.address.isLoopback()) {
        return true;
    }
    const QByteArray port = ':' + QByteArray::number(m_port);
    for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) {
        if (host == QByteArray(name) + port) {
            return true;
        }
    }
    return host == m_options.address.toString().toLatin1() + port;
}

bool PreviewServer::isPage(const QString& path) const
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm") || suffix == QLatin1String("xhtml") ||
           (!m_pageExtension.isEmpty() && TextHelpers::equalsCaseBlind(u'.' + suffix, m_pageExtension));
}

void PreviewServer::handle(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    if (!hostAllowed(request.value("Host"))) {
        responder.write(QByteArray("This preview answers only to its own address.\n"), "text/plain", Status::Forbidden);
        return;
    }
    const bool head = request.method() == QHttpServerRequest::Method::Head;
    if (request.method() != QHttpServerRequest::Method::Get && !head) {
        responder.write(QByteArray("Only GET and HEAD.\n"), "text/plain", Status::MethodNotAllowed);
        return;
    }
    const QByteArray encodedPath = request.url().path(QUrl::FullyEncoded).toLatin1();
    if (encodedPath == ReloadScript::BuildPath) {
        responder.write(QByteArray::number(m_build), {{"Content-Type", "text/plain"}, {"Cache-Control", "no-store"}});
        return;
    }
    const PreviewTarget target = resolvePreviewRequest(m_folder.path(), encodedPath, m_frontPage);
    switch (target.kind) {
    case PreviewTarget::Kind::Refused:
        responder.write(QByteArray("Refused: outside the preview.\n"), "text/plain", Status::Forbidden);
        return;
    case PreviewTarget::Kind::NotFound:
        responder.write(QByteArray("Not in the preview.\n"), "text/plain", Status::NotFound);
        return;
    case PreviewTarget::Kind::Folder:
        responder.write({{"Location", target.location}, {"Cache-Control", "no-store"}}, Status::MovedPermanently);
        return;
    case PreviewTarget::Kind::File:
        break;
    }
    QFile file(target.path);
    if (!file.open(QIODevice::ReadOnly)) {
        responder.write(QByteArray("The file could not be read.\n"), "text/plain", Status::InternalServerError);
        return;
    }
    const bool page = isPage(target.path);
    QByteArray body = file.readAll();
    if (page) {
        body = ReloadScript::inject(body, m_build);
    }
    const QByteArray type = contentTypeOf(target.path, page);
    if (head) {
        // The headers the body would have, written one by one: the responder's own forms would add a
        // second Content-Length of 0.
        responder.writeStatusLine(Status::Ok);
        responder.writeHeader("Content-Type", type);
        responder.writeHeader("Content-Length", QByteArray::number(body.size()));
        responder.writeHeader("Cache-Control", "no-store");
        responder.writeBody(QByteArray());
        return;
    }
    responder.write(body, {{"Content-Type", type}, {"Cache-Control", "no-store"}});
}
