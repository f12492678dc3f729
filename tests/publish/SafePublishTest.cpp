// Publishing into a remote folder against real servers with faults: the live page is at every moment
// the old complete page or the new one, passing faults are tried again, refusals name the page, and
// the folder is read with one listing.

#include "FileIdentity.h"
#include "FtpListing.h"
#include "FtpRemoteFolder.h"
#include "FtpTestServer.h"
#include "MemoryDisk.h"
#include "Publisher.h"
#include "TestFiles.h"
#include "UploadRecord.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString PartSuffixOnServer = QStringLiteral(".quorvel-part");

QByteArray content(char fill, int size)
{
    QByteArray bytes(size, fill);
    for (int i = 0; i < size; i += 100) {
        bytes[i] = '\n';
    }
    return bytes;
}

void pointAt(FtpClient& client, const FtpTestServer& server, int readTimeoutMs = 5000)
{
    FtpClientSettings& s = client.settings();
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.username = server.user();
    s.password = server.password();
    s.passive = true;
    s.readTimeoutMs = readTimeoutMs;
    s.connectTimeoutMs = 5000;
}

// The data folder, and with it the upload record, on the memory disk while it lives.
class HomeOnMemoryDisk
{
public:
    HomeOnMemoryDisk() : m_before(qgetenv("QUORVEL_HOME")) { qputenv("QUORVEL_HOME", "/home"); }
    ~HomeOnMemoryDisk() { qputenv("QUORVEL_HOME", m_before); }
    HomeOnMemoryDisk(const HomeOnMemoryDisk&) = delete;
    HomeOnMemoryDisk& operator=(const HomeOnMemoryDisk&) = delete;

private:
    QByteArray m_before;
};

// Files of the server folder under their real names (temporary files left out).
QSet<QString> realNames(const QString& folder)
{
    QSet<QString> names;
    for (const QString& name : fileNames(folder)) {
        if (!name.endsWith(PartSuffixOnServer)) {
            names.insert(name);
        }
    }
    return names;
}

// The child process of killedClientLeavesTheOldPage: uploads one file and never returns by itself.
int uploadAsChild()
{
    FtpClient client;
    FtpClientSettings& s = client.settings();
    s.host = QStringLiteral("127.0.0.1");
    s.port = qEnvironmentVariableIntValue("CHILD_PORT");
    s.username = qEnvironmentVariable("CHILD_USER");
    s.password = qEnvironmentVariable("CHILD_PASSWORD");
    s.passive = true;
    FtpRemoteFolder folder(client);
    Publisher publisher(folder, {});
    const QString file = qEnvironmentVariable("CHILD_FILE");
    const bool ok = publisher.open(QString()) && publisher.send({{file, QFileInfo(file).fileName()}});
    return ok ? 0 : 1;
}

} // namespace

class SafePublishTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_local;

    // Pages page0..page(n-1).html of the given fill in the local folder.
    QList<PublishFile> writePages(int count, char fill, int size, SendWhen when = SendWhen::Always)
    {
        QList<PublishFile> files;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("page%1.html").arg(i);
            writeFile(m_local.filePath(name), content(fill, size + i));
            files.append({m_local.filePath(name), name, when});
        }
        return files;
    }

    // Pages /site/page0..page(n-1).html of the given fill on the memory disk.
    QList<PublishFile> memoryPages(MemoryDisk& disk, int count, char fill, int size)
    {
        QList<PublishFile> files;
        for (int i = 0; i < count; ++i) {
            const QString path = QStringLiteral("/site/page%1.html").arg(i);
            disk.writeFile(path, content(fill, size + i));
            files.append({path, QStringLiteral("page%1.html").arg(i), SendWhen::Changed});
        }
        return files;
    }

private slots:
    void listingLines_data()
    {
        QTest::addColumn<bool>("mlsd");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size"); // -1: not a plain file
        QTest::newRow("MLSD file") << true << "type=file;size=1234;modify=20240101120000; page.html" << true
                                   << "page.html" << qint64(1234);
        QTest::newRow("MLSD name with spaces and ;")
            << true << "size=7;type=file; my page; v2.html" << true << "my page; v2.html" << qint64(7);
        QTest::newRow("MLSD folder") << true << "type=dir;modify=20240101120000; pics" << true << "pics" << qint64(-1);
        QTest::newRow("MLSD cdir") << true << "type=cdir; ." << true << "." << qint64(-1);
        QTest::newRow("MLSD garbage") << true << "garbage without facts" << false << "" << qint64(-1);
        QTest::newRow("Unix file") << false << "-rw-r--r--   1 owner group  400208 Jan 01 12:00 article-0001.html"
                                   << true << "article-0001.html" << qint64(400208);
        QTest::newRow("Unix name with spaces, year")
            << false << "-rw-r--r-- 1 ftp ftp 12 Mar  3  2023 a  b.html" << true << "a  b.html" << qint64(12);
        QTest::newRow("Unix numeric owner, no group")
            << false << "-rw-------  1 1000  55 Feb 28 09:15 x.html" << true << "x.html" << qint64(55);
        QTest::newRow("Unix symbolic link") << false << "lrwxrwxrwx 1 u g 9 Jan 01 12:00 latest.html -> page1.html"
                                            << true << "latest.html" << qint64(-1);
        QTest::newRow("Unix folder") << false << "drwxr-xr-x 2 u g 4096 Jan 01 12:00 pics" << true << "pics"
                                     << qint64(-1);
        QTest::newRow("DOS file") << false << "01-31-24  10:15AM               1234 page one.html" << true
                                  << "page one.html" << qint64(1234);
        QTest::newRow("DOS folder") << false << "01-31-2024  10:15PM       <DIR>          pics" << true << "pics"
                                    << qint64(-1);
        QTest::newRow("garbage") << false << "this is not a listing line" << false << "" << qint64(-1);
        QTest::newRow("total") << false << "total 12" << false << "" << qint64(-1);
    }
    void listingLines()
    {
        QFETCH(bool, mlsd);
        QFETCH(QString, line);
        QFETCH(bool, parsed);
        QFETCH(QString, name);
        QFETCH(qint64, size);
        const auto entry = mlsd ? ParseMlsdLine(line) : ParseListLine(line);
        QCOMPARE(entry.has_value(), parsed);
        if (parsed) {
            QCOMPARE(entry->name, name);
            QCOMPARE(entry->isFile, size >= 0);
            if (size >= 0) {
                QCOMPARE(entry->size, size);
            }
        }
    }

    // A LIST-only server with odd lines and 10,000 entries: one listing, the files and sizes right.
    void listsAFolderOfOddLines()
    {
        QTemporaryDir root;
        QByteArray listing = "total 20002\r\n"
                             "lrwxrwxrwx 1 u g 9 Jan 01 12:00 link.html -> page1.html\r\n"
                             "-rw-r--r-- 1 u g 5 Jan 01 12:00 name with spaces.html\r\n"
                             "this line is garbage\r\n"
                             "drwxr-xr-x 2 u g 4096 Jan 01 12:00 pics\r\n";
        for (int i = 0; i < 10000; ++i) {
            listing += "-rw-r--r-- 1 u g " + QByteArray::number(1000 + i) + " Jan 01 12:00 article-" +
                       QByteArray::number(i) + ".html\r\n";
        }
        const QString listingFile = root.filePath(QStringLiteral("listing.txt"));
        writeFile(listingFile, listing);
        FtpTestServer server;
        QVERIFY2(server.startPyftpdlib(root.path(), {"--listing", listingFile}), qPrintable(server.errorString()));
        FtpClient client;
        pointAt(client, server);
        QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
        const auto files = client.listFiles();
        QVERIFY2(files.has_value(), qPrintable(client.errorString()));
        QCOMPARE(files->size(), 10001);
        QCOMPARE(files->value(QStringLiteral("name with spaces.html")), qint64(5));
        QCOMPARE(files->value(QStringLiteral("article-9999.html")), qint64(10999));
        QVERIFY(!files->contains(QStringLiteral("link.html")) && !files->contains(QStringLiteral("pics")));
        client.disconnect();
    }

    // A server that would send more facts than type and size for every file is asked for those two
    // only; one that refuses is read as it lists.
    void listingAsksForTypeAndSize_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("narrowed") << false;
        QTest::newRow("refused") << true;
    }
    void listingAsksForTypeAndSize()
    {
        QFETCH(bool, refused);
        QTemporaryDir root;
        QTemporaryDir work;
        writeFile(root.filePath(QStringLiteral("page.html")), QByteArray(1234, 'x'));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("pics")));
        const QString commandLog = work.filePath(QStringLiteral("commands.log"));
        QStringList options{QStringLiteral("--command-log"), commandLog};
        if (refused) {
            options << QStringLiteral("--refuse-opts");
        }
        FtpTestServer server;
        QVERIFY2(server.startPyftpdlib(root.path(), options), qPrintable(server.errorString()));
        FtpClient client;
        pointAt(client, server);
        QVERIFY2(client.connectAndLogin(), qPrintable(client.errorString()));
        const auto files = client.listFiles();
        QVERIFY2(files.has_value(), qPrintable(client.errorString()));
        QCOMPARE(*files, (QHash<QString, qint64>{{QStringLiteral("page.html"), 1234}}));
        client.disconnect();
        const QByteArray commands = readFile(commandLog);
        QVERIFY2(commands.contains("FEAT\nOPTS MLST type;size;\nPASV\nMLSD\n"), commands.constData());
    }

    // Each fault against pyftpdlib: which pages end up new, which stay old, whether the upload
    // succeeds, and what the log says.
    void faults_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("oldPage"); // a page that must keep its old content ("" : none)
        QTest::addColumn<QString>("logged");  // in the log or the report
        QTest::addColumn<bool>("retried");
        QTest::newRow("drop during STOR of the first page")
            << QStringList{"--close-during-stor", "100", "--close-on-upload", "1"} << true << ""
            << "trying again" << true;
        QTest::newRow("drop during STOR of a middle page")
            << QStringList{"--close-during-stor", "100", "--close-on-upload", "3"} << true << ""
            << "trying again" << true;
        QTest::newRow("drop during STOR of the last page")
            << QStringList{"--close-during-stor", "100", "--close-on-upload", "5"} << true << ""
            << "trying again" << true;
        QTest::newRow("RNFR refused: stored directly, said once") << QStringList{"--refuse-rename"} << true << ""
                                                                  << "stored directly" << false;
        QTest::newRow("RNFR refused, then the connection closed")
            << QStringList{"--refuse-rnfr-and-close"} << false << "page0.html"
            << "refused to rename page0.html" << false;
        QTest::newRow("RNTO of the same write never answered") << QStringList{"--first-command-only"} << true << ""
                                                               << "one at a time" << true;
        QTest::newRow("RNTO over an existing file refused") << QStringList{"--no-replace"} << true << ""
                                                            << "" << false;
        QTest::newRow("450 on the first try") << QStringList{"--transient-stor", "1"} << true << ""
                                              << "450" << true;
        QTest::newRow("553 always for one page")
            << QStringList{"--refuse-stor", "page2*", "--refuse-stor-code", "553"} << false << "page2.html"
            << "" << false;
        QTest::newRow("stalled data connection") << QStringList{"--stall-data"} << false << "page0.html"
                                                 << "" << true;
    }
    void faults()
    {
        QFETCH(QStringList, faults);
        QFETCH(bool, succeeds);
        QFETCH(QString, oldPage);
        QFETCH(QString, logged);
        QFETCH(bool, retried);
        QTemporaryDir root;
        // The live site: every page there in an old version.
        const QList<PublishFile> files = writePages(5, 'n', 300000);
        for (const PublishFile& file : files) {
            writeFile(root.filePath(file.remoteName), content('o', 200000));
        }
        FtpTestServer server;
        QVERIFY2(server.startPyftpdlib(root.path(), faults), qPrintable(server.errorString()));
        FtpClient client;
        pointAt(client, server, 2000);
        QStringList log;
        client.settings().notice = [&log](const QString& line) { log.append(line); };
        PublishOptions options;
        options.log = [&log](const QString& line) { log.append(line); };
        options.retryPausesMs = {50, 100, 200};
        FtpRemoteFolder folder(client);
        Publisher publisher(folder, options);
        QElapsedTimer timer;
        timer.start();
        const bool ok = publisher.open(QString()) && publisher.send(files);
        QVERIFY(publisher.close());
        QVERIFY2(timer.elapsed() < 30000, "nothing hangs past the time-outs");
        QCOMPARE(ok, succeeds);
        const QString joined = log.join(u'\n');
        QVERIFY2(logged.isEmpty() || joined.contains(logged) || publisher.errorString().contains(logged),
                 qPrintable(joined + u'\n' + publisher.errorString()));
        QVERIFY2(joined.count(QStringLiteral("stored directly")) <= 1, qPrintable(joined));
        QVERIFY2(joined.contains(QStringLiteral("trying again")) == retried, qPrintable(joined));
        if (!succeeds) {
            QVERIFY2(publisher.errorString().contains(oldPage), qPrintable(publisher.errorString()));
        }
        // Every real name holds a whole page, old or new; nothing temporary is left while the
        // connection lasted.
        for (const PublishFile& file : files) {
            const QByteArray remote = readFile(root.filePath(file.remoteName));
            if (file.remoteName == oldPage) {
                QCOMPARE(remote, content('o', 200000));
            } else if (succeeds) {
                QCOMPARE(remote, readFile(file.localPath));
            } else {
                QVERIFY(remote == content('o', 200000) || remote == readFile(file.localPath));
            }
        }
        QCOMPARE(realNames(root.path()).size(), 5);
        if (succeeds) {
            QCOMPARE(fileNames(root.path()).size(), 5);
        }
    }

    // A server that refuses renames onto pages must never take a live page offline: the old page goes
    // aside only to prove the refusal was about an existing file, comes back when the rename is still
    // refused, and each page is reported.
    void refusedRenamesKeepTheLivePages_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<bool>("keptAside"); // neither file could take the name again: both kept, said so
        QTest::newRow("every RNTO refused with 553") << QStringList{"--refuse-rnto-onto", "*"} << false;
        QTest::newRow("every RNTO refused with 550")
            << QStringList{"--refuse-rnto-onto", "*", "--refuse-rnto-code", "550"} << false;
        QTest::newRow("RNTO of a temporary file refused: the old page is put back")
            << QStringList{"--refuse-rnto-from", "*.quorvel-part"} << false;
        QTest::newRow("RNTO onto a page refused, also once it is gone")
            << QStringList{"--refuse-rnto-onto", "page*.html"} << true;
    }
    void refusedRenamesKeepTheLivePages()
    {
        QFETCH(QStringList, faults);
        QFETCH(bool, keptAside);
        QTemporaryDir root;
        const QList<PublishFile> files = writePages(6, 'n', 3000);
        for (const PublishFile& file : files) {
            writeFile(root.filePath(file.remoteName), content('o', 2000));
        }
        FtpTestServer server;
        QVERIFY2(server.startPyftpdlib(root.path(), faults), qPrintable(server.errorString()));
        FtpClient client;
        pointAt(client, server);
        PublishOptions options;
        options.retryPausesMs = {0, 0, 0};
        FtpRemoteFolder folder(client);
        Publisher publisher(folder, options);
        QVERIFY(publisher.open(QString()));
        QVERIFY(!publisher.send(files));
        QVERIFY(publisher.close());
        QCOMPARE(publisher.failures().size(), files.size());
        QCOMPARE(publisher.sentCount(), 0);
        for (const PublishFile& file : files) {
            const QString live = root.filePath(file.remoteName);
            if (keptAside) {
                QVERIFY2(publisher.errorString().contains(QStringLiteral("The old %1 is kept").arg(file.remoteName)),
                         qPrintable(publisher.errorString()));
            } else {
                QCOMPARE(readFile(live), content('o', 2000));
            }
        }
        if (keptAside) {
            // Every old page is still on the server, under the name the message gives.
            int asides = 0;
            for (const QString& name : fileNames(root.path())) {
                if (name.endsWith(QLatin1String(".quorvel-old"))) {
                    QCOMPARE(readFile(root.filePath(name)), content('o', 2000));
                    ++asides;
                }
            }
            QCOMPARE(asides, files.size());
        } else {
            QCOMPARE(fileNames(root.path()).size(), files.size());
        }
    }

    // One file whose rename is refused fails alone: the others still go through temporary names, so a
    // transfer broken off later leaves no live page cut short. A temporary file that another upload's
    // clean-up took before its rename goes up again. Only a server without renames is stored directly.
    void oneRefusedRenameKeepsSafeRenames_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QString>("failed"); // the page reported ("": the upload succeeds)
        QTest::newRow("RNFR of one temporary file refused with 550")
            << QStringList{"--refuse-rnfr", "page1.html.*", "--close-during-stor", "100", "--close-on-upload", "4"}
            << "page1.html";
        QTest::newRow("temporary file gone before its rename") << QStringList{"--lose-first-part"} << "";
    }
    void oneRefusedRenameKeepsSafeRenames()
    {
        QFETCH(QStringList, faults);
        QFETCH(QString, failed);
        QTemporaryDir root;
        QTemporaryDir work;
        const QString commandLog = work.filePath(QStringLiteral("commands.log"));
        const QList<PublishFile> files = writePages(5, 'n', 30000);
        FtpTestServer server;
        QVERIFY2(server.startPyftpdlib(root.path(), faults + QStringList{"--command-log", commandLog}),
                 qPrintable(server.errorString()));
        FtpClient client;
        pointAt(client, server);
        QStringList log;
        PublishOptions options;
        options.log = [&log](const QString& line) { log.append(line); };
        options.retryPausesMs = {0, 0, 0};
        FtpRemoteFolder folder(client);
        Publisher publisher(folder, options);
        QVERIFY(publisher.open(QString()));
        QCOMPARE(publisher.send(files), failed.isEmpty());
        QVERIFY(publisher.close());
        QVERIFY2(!log.join(u'\n').contains(QStringLiteral("stored directly")), qPrintable(log.join(u'\n')));
        if (!failed.isEmpty()) {
            QCOMPARE(publisher.failures().size(), 1);
            QVERIFY2(publisher.failures().first().contains(failed), qPrintable(publisher.errorString()));
        }
        const QRegularExpression temporary(QStringLiteral("^STOR page\\d\\.html\\.[0-9a-f]{8}\\.quorvel-part$"));
        QSet<QString> stored;
        for (const QString& line : QString::fromUtf8(readFile(commandLog)).split(u'\n')) {
            if (line.startsWith(QLatin1String("STOR "))) {
                QVERIFY2(temporary.match(line).hasMatch(), qPrintable(line));
                stored.insert(line);
            }
        }
        for (const PublishFile& file : files) {
            QCOMPARE(readFile(root.filePath(file.remoteName)).isEmpty(), file.remoteName == failed);
            if (file.remoteName != failed) {
                QCOMPARE(readFile(root.filePath(file.remoteName)), readFile(file.localPath));
            }
        }
        QCOMPARE(realNames(root.path()).size(), files.size() - (failed.isEmpty() ? 0 : 1));
    }

    // What broken uploads left is tidied by the names this program gives: its temporary files go, an old
    // page moved aside comes back where its page is missing and goes where it is not, an earlier
    // version's NAME.quorvel-part goes when NAME is a page of the site; anything else stays.
    void onlyThisProgramsLeftoversAreTidied()
    {
        QTemporaryDir root;
        const QList<PublishFile> files = writePages(4, 'n', 500, SendWhen::MissingOrSizeDiffers);
        const QByteArray page1 = readFile(files[1].localPath);
        const QHash<QString, QByteArray> before{
            {QStringLiteral("page0.html.0123abcd.quorvel-part"), "cut"},
            {QStringLiteral("page1.html.89abcdef.quorvel-old"), page1}, // the only copy of page1.html
            {QStringLiteral("page2.html"), "old"},
            {QStringLiteral("page2.html.00000000.quorvel-old"), "older"},
            {QStringLiteral("page3.html.quorvel-part"), "cut by an earlier version"},
            {QStringLiteral("notes.quorvel-part"), "someone else's"},
            {QStringLiteral("x.html.ABCDEF12.quorvel-part"), "not of this form"},
            {QStringLiteral(".quorvel-part"), "no page"},
            {QStringLiteral("y.html.0123abcd.quorvel-part.bak"), "a backup"},
        };
        for (auto it = before.begin(); it != before.end(); ++it) {
            writeFile(root.filePath(it.key()), it.value());
        }
        FtpTestServer server;
        QTemporaryDir work;
        const QString commandLog = work.filePath(QStringLiteral("commands.log"));
        QVERIFY2(server.startPyftpdlib(root.path(), {QStringLiteral("--command-log"), commandLog}),
                 qPrintable(server.errorString()));
        FtpClient client;
        pointAt(client, server);
        QStringList log;
        PublishOptions options;
        options.log = [&log](const QString& line) { log.append(line); };
        FtpRemoteFolder folder(client);
        Publisher publisher(folder, options);
        QVERIFY(publisher.open(QString()) && publisher.send(files));
        QVERIFY(publisher.close());
        QCOMPARE(publisher.sentCount(), 3); // page1.html was put back whole
        QCOMPARE(fileNames(root.path()),
                 (QSet<QString>{QStringLiteral("page0.html"), QStringLiteral("page1.html"),
                                QStringLiteral("page2.html"), QStringLiteral("page3.html"),
                                QStringLiteral("notes.quorvel-part"), QStringLiteral("x.html.ABCDEF12.quorvel-part"),
                                QStringLiteral("y.html.0123abcd.quorvel-part.bak")}));
        QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral(".quorvel-part"))));
        QCOMPARE(readFile(root.filePath(QStringLiteral("page1.html"))), page1);
        QVERIFY2(log.join(u'\n').contains(QStringLiteral("Put \"page1.html.89abcdef.quorvel-old\" back")),
                 qPrintable(log.join(u'\n')));

        // A second upload names its temporary files with a random part of its own.
        Publisher again(folder, options);
        QVERIFY(again.open(QString()) && again.send({{files[0].localPath, files[0].remoteName, SendWhen::Always}}));
        QVERIFY(again.close());
        const QRegularExpression temporary(QStringLiteral("^STOR page\\d\\.html\\.([0-9a-f]{8})\\.quorvel-part$"));
        QSet<QString> randomParts;
        for (const QString& line : QString::fromUtf8(readFile(commandLog)).split(u'\n')) {
            if (const QRegularExpressionMatch match = temporary.match(line); match.hasMatch()) {
                randomParts.insert(match.captured(1));
            }
        }
        QCOMPARE(randomParts.size(), 2);
    }

    // A listing that never ends, trickling or flooding, is given up within its limits and every page's
    // size is asked for instead.
    void listingWithoutEndFallsBackToSizes_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("said");
        QTest::newRow("one byte at a time") << "--trickle-listing"
                                            << "did not complete the listing within 1 seconds";
        QTest::newRow("without end") << "--endless-listing"
                                     << "sent a listing larger than";
    }
    void listingWithoutEndFallsBackToSizes()
    {
        QFETCH(QString, fault);
        QFETCH(QString, said);
        QTemporaryDir root;
        const QList<PublishFile> files = writePages(3, 'n', 700, SendWhen::MissingOrSizeDiffers);
        writeFile(root.filePath(files[0].remoteName), readFile(files[0].localPath)); // already there
        FtpTestServer server;
        QVERIFY2(server.startPyftpdlib(root.path(), {fault}), qPrintable(server.errorString()));
        FtpClient client;
        pointAt(client, server);
        client.settings().listingTimeLimitMs = 1000;
        QStringList log;
        PublishOptions options;
        options.log = [&log](const QString& line) { log.append(line); };
        FtpRemoteFolder folder(client);
        Publisher publisher(folder, options);
        QVERIFY(publisher.open(QString()));
        QVERIFY2(publisher.send(files), qPrintable(publisher.errorString()));
        QVERIFY(publisher.close());
        const QString joined = log.join(u'\n');
        QVERIFY2(joined.contains(said) && joined.contains(QStringLiteral("Asking for the size of each file instead")),
                 qPrintable(joined));
        QCOMPARE(publisher.sentCount(), 2);
        QCOMPARE(publisher.unchangedCount(), 1);
    }

    // The same on vsftpd: pages replace old ones through a rename, and a second send with
    // SendWhen::Changed sends nothing; a page cut short on the server, or changed here, goes again.
    void changedOnlyOnVsftpd_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("pyftpdlib") << "pyftpdlib";
        QTest::newRow("vsftpd") << "vsftpd";
    }
    void changedOnlyOnVsftpd()
    {
        QFETCH(QString, server);
        QTemporaryDir root;
        qputenv("QUORVEL_HOME", QFile::encodeName(m_local.path()));
        FtpTestServer ftp;
        if (server == QLatin1String("vsftpd") ? !ftp.startVsftpd(root.path()) : !ftp.startPyftpdlib(root.path())) {
            if (!ftp.skipReason().isEmpty()) {
                QSKIP(qPrintable(ftp.skipReason()));
            }
            QFAIL(qPrintable(ftp.errorString()));
        }
        const QList<PublishFile> files = writePages(4, 'c', 20000, SendWhen::Changed);
        const QString project = m_local.filePath(QStringLiteral("site.prj"));
        const auto publish = [&](int* sent) {
            FtpClient client;
            pointAt(client, ftp);
            PublishOptions options;
            options.projectPath = project;
            FtpRemoteFolder folder(client);
            Publisher publisher(folder, options);
            const bool ok = publisher.open(QString()) && publisher.send(files) && publisher.close();
            *sent = publisher.sentCount();
            return ok;
        };
        int sent = 0;
        QVERIFY(publish(&sent));
        QCOMPARE(sent, 4);
        QVERIFY(publish(&sent));
        QCOMPARE(sent, 0);
        // Cut short on the server (as by an old client), and changed here with the same size.
        QFile cut(root.filePath(QStringLiteral("page1.html")));
        QVERIFY(cut.open(QIODevice::ReadWrite) && cut.resize(100));
        cut.close();
        writeFile(files[3].localPath, content('d', 20003));
        QVERIFY(publish(&sent));
        QCOMPARE(sent, 2);
        for (const PublishFile& file : files) {
            QCOMPARE(readFile(root.filePath(file.remoteName)), readFile(file.localPath));
        }
        QCOMPARE(fileNames(root.path()).size(), 4);
        qunsetenv("QUORVEL_HOME");
    }

    // Once the local pages have settled, the record keeps their identities and later sends compare
    // those instead of reading every page (counted on the memory disk, whose clock moves instead of
    // the test sleeping). A page changed with the same size and its modification time set back still
    // goes: its status-change time moved. In a folder whose file system keeps no trustworthy times
    // (a network share, FAT) every page is read, every time.
    void settledPagesAreComparedByIdentity_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("trusted file system") << true;
        QTest::newRow("untrusted file system") << false;
    }
    void settledPagesAreComparedByIdentity()
    {
        QFETCH(bool, trusted);
        QTemporaryDir root;
        FtpTestServer ftp;
        QVERIFY2(ftp.startPyftpdlib(root.path()), qPrintable(ftp.errorString()));
        MemoryDisk disk;
        const ScopedDisk use(disk);
        const HomeOnMemoryDisk home;
        disk.setTrustsFileTimes(QStringLiteral("/site"), trusted);
        const QList<PublishFile> files = memoryPages(disk, 4, 'c', 2000);
        const auto publish = [&](int* sent, int* pagesRead) {
            FtpClient client;
            pointAt(client, ftp);
            PublishOptions options;
            options.projectPath = QStringLiteral("/site.prj");
            FtpRemoteFolder folder(client);
            Publisher publisher(folder, options);
            disk.resetCalls();
            const bool ok = publisher.open(QString()) && publisher.send(files) && publisher.close();
            *sent = publisher.sentCount();
            *pagesRead = disk.calls().reads - 1; // the record was read once
            return ok;
        };
        int sent = 0;
        int read = 0;
        QVERIFY(publish(&sent, &read));
        QCOMPARE(sent, 4);
        QVERIFY(publish(&sent, &read)); // not settled when they were read: compared by content
        QCOMPARE(sent, 0);
        QCOMPARE(read, 4);
        disk.advance(IdentityRule::DefaultSettleMs + 100);
        QVERIFY(publish(&sent, &read)); // read once more, now that their identities can be kept
        QCOMPARE(sent, 0);
        QCOMPARE(read, 4);
        QVERIFY(publish(&sent, &read));
        QCOMPARE(sent, 0);
        QCOMPARE(read, trusted ? 0 : 4);

        const qint64 modified = disk.look(files[1].localPath).modifiedNs / 1000000;
        disk.writeFile(files[1].localPath, content('e', 2001));
        QVERIFY(disk.setModified(files[1].localPath, modified));
        disk.advance(IdentityRule::DefaultSettleMs + 100);
        QVERIFY(publish(&sent, &read));
        QCOMPARE(sent, 1);
        QCOMPARE(read, trusted ? 1 : 4);
        QCOMPARE(readFile(root.filePath(files[1].remoteName)), disk.fileBytes(files[1].localPath));
    }

    // A page that changes while earlier pages go up is looked at in its turn: it goes up in this upload,
    // not the next.
    void pageChangedWhileOthersGoUpIsSent()
    {
        QTemporaryDir root;
        FtpTestServer ftp;
        QVERIFY2(ftp.startPyftpdlib(root.path()), qPrintable(ftp.errorString()));
        MemoryDisk disk;
        const ScopedDisk use(disk);
        const HomeOnMemoryDisk home;
        const QList<PublishFile> files = memoryPages(disk, 5, 'f', 200);
        const PublishFile& last = files.last();
        const auto publish = [&](int changeAtFile) {
            FtpClient client;
            pointAt(client, ftp);
            PublishOptions options;
            options.projectPath = QStringLiteral("/ahead.prj");
            options.progress = [&](const QString&, int number, int) {
                if (number == changeAtFile) {
                    disk.writeFile(last.localPath, content('g', 200 + 4));
                }
            };
            FtpRemoteFolder folder(client);
            Publisher publisher(folder, options);
            const bool ok = publisher.open(QString()) && publisher.send(files) && publisher.close();
            return ok ? publisher.sentCount() : -1;
        };
        QCOMPARE(publish(0), 5);
        disk.advance(IdentityRule::DefaultSettleMs + 100);
        QCOMPARE(publish(0), 0);
        disk.writeFile(files[1].localPath, content('h', 201)); // goes up first, while the last page changes
        QCOMPARE(publish(2), 2);
        QCOMPARE(readFile(root.filePath(last.remoteName)), disk.fileBytes(last.localPath));
    }

    // A send ends where Stop was pressed, and where the server could no longer be reached: the pages
    // before went up, the rest is named in one line.
    void sendEndsAtStopOrAtALostServer_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QStringList>("failures");
        QTest::newRow("Stop before the third page")
            << true << QStringList{QStringLiteral("Stopped before \"page2.html\".")};
        QTest::newRow("server gone at the third page")
            << false
            << QStringList{QStringLiteral("Could not upload \"page2.html\": "),
                           QStringLiteral("Not uploaded: \"page3.html\" and the 1 file(s) after it.")};
    }
    void sendEndsAtStopOrAtALostServer()
    {
        QFETCH(bool, stop);
        QFETCH(QStringList, failures);
        QTemporaryDir root;
        FtpTestServer ftp;
        QVERIFY2(ftp.startPyftpdlib(root.path()), qPrintable(ftp.errorString()));
        const QList<PublishFile> files = writePages(5, 's', 300);
        FtpClient client;
        pointAt(client, ftp, 2000);
        PublishOptions options;
        options.retryPausesMs = {0, 0, 0};
        int started = 0;
        options.progress = [&](const QString&, int number, int) {
            started = number;
            if (!stop && number == 3) {
                ftp.stop();
            }
        };
        options.stopRequested = [&] { return stop && started == 2; };
        FtpRemoteFolder folder(client);
        Publisher publisher(folder, options);
        QVERIFY2(publisher.open(QString()), qPrintable(publisher.errorString()));
        QVERIFY(!publisher.send(files));
        QCOMPARE(publisher.sentCount(), 2);
        QCOMPARE(publisher.failures().size(), failures.size());
        for (qsizetype i = 0; i < failures.size(); ++i) {
            QVERIFY2(publisher.failures()[i].startsWith(failures[i]), qPrintable(publisher.failures()[i]));
        }
        QCOMPARE(realNames(root.path()), (QSet<QString>{QStringLiteral("page0.html"), QStringLiteral("page1.html")}));
    }

    // A reconnection that can no longer change into the folder (it was removed meanwhile) ends the
    // send: no page goes up into the folder the log-in leaves the session in.
    void folderGoneOnReconnectionTakesNoPage()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("site")));
        FtpTestServer ftp; // drops the second upload's connection, so that the client logs in again
        QVERIFY2(ftp.startPyftpdlib(root.path(), {QStringLiteral("--close-during-stor"), QStringLiteral("100"),
                                                  QStringLiteral("--close-on-upload"), QStringLiteral("2")}),
                 qPrintable(ftp.errorString()));
        const QList<PublishFile> files = writePages(3, 'g', 3000);
        FtpClient client;
        pointAt(client, ftp, 2000);
        PublishOptions options;
        options.retryPausesMs = {0, 0, 0};
        options.log = [&](const QString& line) {
            if (line.contains(QStringLiteral("trying again"))) { // the folder goes while the client waits
                QDir(root.filePath(QStringLiteral("site"))).removeRecursively();
            }
        };
        FtpRemoteFolder folder(client);
        Publisher publisher(folder, options);
        QVERIFY2(publisher.open(QStringLiteral("site")), qPrintable(publisher.errorString()));
        QVERIFY(!publisher.send(files));
        QCOMPARE(publisher.sentCount(), 1);
        QVERIFY2(publisher.errorString().contains(QStringLiteral("could not change to the directory")),
                 qPrintable(publisher.errorString()));
        QCOMPARE(realNames(root.path()), QSet<QString>());
    }

    // A client killed in the middle of a big transfer to vsftpd: the live page is still the old one,
    // and the next upload removes the temporary file left behind.
    void killedClientLeavesTheOldPage()
    {
        QTemporaryDir root;
        FtpTestServer ftp;
        if (!ftp.startVsftpd(root.path())) {
            QVERIFY2(!ftp.skipReason().isEmpty(), qPrintable(ftp.errorString()));
            QSKIP(qPrintable(ftp.skipReason()));
        }
        const QByteArray old = content('o', 5000);
        writeFile(root.filePath(QStringLiteral("big.html")), old);
        const QString big = m_local.filePath(QStringLiteral("big.html"));
        writeFile(big, content('n', 200 * 1024 * 1024));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CHILD_PORT"), QString::number(ftp.port()));
        env.insert(QStringLiteral("CHILD_USER"), ftp.user());
        env.insert(QStringLiteral("CHILD_PASSWORD"), ftp.password());
        env.insert(QStringLiteral("CHILD_FILE"), big);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--upload-as-child")});
        QVERIFY(child.waitForStarted());
        // The temporary name carries the upload's own random part.
        const auto part = [&root] {
            const QStringList parts =
                QDir(root.path()).entryList({QStringLiteral("big.html.*") + PartSuffixOnServer}, QDir::Files);
            return parts.isEmpty() ? QString() : root.filePath(parts.first());
        };
        QElapsedTimer timer;
        timer.start();
        while (QFileInfo(part()).size() < 1024 * 1024 && timer.elapsed() < 20000 &&
               child.state() == QProcess::Running) {
            QTest::qWait(2);
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        QVERIFY2(QFileInfo(part()).size() > 0, "the child was killed during the transfer");
        QCOMPARE(readFile(root.filePath(QStringLiteral("big.html"))), old);

        // The next upload lists the folder and removes the leftover.
        writeFile(big, content('n', 3000));
        FtpClient client;
        pointAt(client, ftp);
        FtpRemoteFolder folder(client);
        Publisher publisher(folder, {});
        QVERIFY(publisher.open(QString()) && publisher.send({{big, QStringLiteral("big.html"), SendWhen::Changed}}));
        QVERIFY(publisher.close());
        QCOMPARE(fileNames(root.path()), QSet<QString>{QStringLiteral("big.html")});
        QCOMPARE(readFile(root.filePath(QStringLiteral("big.html"))), content('n', 3000));
        QFile::remove(big);
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--upload-as-child"))) {
        return uploadAsChild();
    }
    SafePublishTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "SafePublishTest.moc"
