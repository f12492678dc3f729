// Uploads every file of a folder by SFTP the way the program publishes pages (Publisher: one listing,
// then for each page a temporary name, stat, and OpenSSH's atomic rename) and prints how long it took:
// the timed half of bench/run-sftp-upload-bench.sh. SESSIONS (default 1) shares the pages among that
// many sessions, as the project's Connections setting does.
//
//   sftp_upload_bench HOST PORT USER KEY_FILE KNOWN_HOSTS REMOTE_FOLDER LOCAL_FOLDER [SESSIONS]

#include "Publisher.h"
#include "SftpRemoteFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 8) {
        std::fprintf(stderr, "Usage: sftp_upload_bench HOST PORT USER KEY_FILE KNOWN_HOSTS REMOTE_FOLDER LOCAL_FOLDER "
                             "[SESSIONS]\n");
        return 2;
    }
    SftpClient client;
    SftpClientSettings& s = client.settings();
    s.host = args[1];
    s.port = args[2].toInt();
    s.username = args[3];
    s.privateKeyFile = args[4];
    s.knownHostsFile = args[5];
    s.useAgent = false;
    const QDir folder(args[7]);
    QList<PublishFile> files;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        files.append({folder.filePath(name), name, SendWhen::Always});
    }

    QElapsedTimer timer;
    timer.start();
    PublishOptions options;
    options.sessions = args.size() > 8 ? qMax(1, args[8].toInt()) : 1;
    options.moreSessions = SftpSessionsLike(s);
    SftpRemoteFolder remote(client);
    Publisher publisher(remote, options);
    const bool sent = publisher.open(args[6]) && publisher.send(files);
    (void)publisher.close();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!sent) {
        std::fprintf(stderr, "%s\n", qPrintable(publisher.errorString()));
        return 1;
    }
    std::printf("uploaded %d files %.3f s\n", publisher.sentCount(), seconds);
    return 0;
}
