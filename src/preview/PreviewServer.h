#pragma once

#include "PreviewBuild.h"
#include "PreviewFolder.h"

#include <QFileSystemWatcher>
#include <QHostAddress>
#include <QHttpServer>
#include <QObject>
#include <QTimer>

// Serves a project's preview on one address and builds it again when a file it is made from changes.
// Only GET and HEAD of files inside the preview folder are answered; pages go out with the reload
// script, so an open page shows the new build by itself.
class PreviewServer : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        PreviewBuildOptions build;
        QHostAddress address = QHostAddress(QHostAddress::LocalHost);
        quint16 port = 0;     // 0: a free port
        int debounceMs = 250; // changes closer together than this make one build
    };

    explicit PreviewServer(const Options& options, QObject* parent = nullptr);

    // Takes the preview folder, builds once and listens. False with a message when the folder is
    // held by another preview or the address cannot be listened on (a failed build is reported and
    // served as it stands, so that fixing the file shows the site).
    [[nodiscard]] bool start(QString* error);

    quint16 port() const { return m_port; }
    QString address() const; // "http://127.0.0.1:PORT/"
    const QString& folder() const { return m_folder.path(); }

private:
    void rebuild();
    void watch(const QStringList& files);
    void handle(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    bool hostAllowed(const QByteArray& host) const;
    bool isPage(const QString& path) const;

    Options m_options;
    PreviewFolder m_folder;
    QHttpServer m_server;
    QFileSystemWatcher m_watcher;
    QTimer m_debounce;
    quint16 m_port = 0;
    quint64 m_build = 0;
    QString m_frontPage;
    QString m_pageExtension;
};
