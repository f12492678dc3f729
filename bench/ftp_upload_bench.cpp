// Uploads every file of a folder over one FTP connection and prints how long it took: the timed
// half of bench/run-upload-bench.sh.
//
//   ftp_upload_bench HOST PORT USER PASSWORD FOLDER [--active] [--tls=FINGERPRINT] [--safe]
//
// Without --safe each file is stored straight under its name (PASV, STOR); with --safe it goes the way
// an upload of the program sends pages: under a temporary name, checked for size and renamed onto its
// name (PutSafely).
// --tls requires TLS (AUTH TLS, every data connection encrypted) and trusts the server's certificate
// by its SHA-256 fingerprint (the benchmarks use a self-signed one).
// The password may also come from the environment variable FTP_BENCH_PASSWORD when PASSWORD is "-".

#include "FtpClient.h"
#include "FtpRemoteFolder.h"
#include "SafePut.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        std::fprintf(stderr, "Usage: ftp_upload_bench HOST PORT USER PASSWORD FOLDER [--active]\n");
        return 2;
    }
    FtpClient client;
    FtpClientSettings& s = client.settings();
    s.host = args[1];
    s.port = args[2].toInt();
    s.username = args[3];
    s.password = args[4] == QStringLiteral("-") ? qEnvironmentVariable("FTP_BENCH_PASSWORD") : args[4];
    s.passive = !args.contains(QStringLiteral("--active"));
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1String("--tls="))) {
            s.encryption = FtpEncryption::Required;
            s.trustedCertificate = arg.mid(6);
        }
    }

    const bool safe = args.contains(QStringLiteral("--safe"));
    PutMode mode = PutMode::ViaTemporaryName;
    FtpRemoteFolder remote(client);
    const QDir folder(args[5]);
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);

    QElapsedTimer timer;
    timer.start();
    if (!client.connectAndLogin()) {
        std::fprintf(stderr, "%s\n", qPrintable(client.errorString()));
        return 1;
    }
    for (const QString& name : names) {
        RemoteFailure failure;
        bool sent = false;
        if (safe) {
            QFile file(folder.filePath(name));
            sent = file.open(QIODevice::ReadOnly) && PutSafely(remote, file.readAll(), name, &mode, {}, &failure);
        } else {
            sent = client.putFile(folder.filePath(name), name);
            failure.message = client.errorString();
        }
        if (!sent) {
            std::fprintf(stderr, "%s\n", qPrintable(failure.message));
            client.disconnect();
            return 1;
        }
    }
    client.disconnect();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%lld files in %.3f s\n", static_cast<long long>(names.size()), seconds);
    return 0;
}
