// Publishing on several sessions at once against a real server whose replies come late (a host far
// away) and that limits sessions: the pages are shared, a fault on one session leaves the others
// alone, stages keep their order, Stop ends every session, and a page that fails for a passing cause
// ends only itself.

#include "FtpRemoteFolder.h"
#include "FtpTestServer.h"
#include "Publisher.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Small enough to keep the tests quick, large enough that replies overlap across sessions.
const QString ReplyDelayMs = QStringLiteral("20");

QByteArray pageBytes(int number, char fill)
{
    return QByteArray(4000 + number, fill) + QByteArray::number(number);
}

void pointAt(FtpClient& client, const FtpTestServer& server)
{
    FtpClientSettings& s = client.settings();
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.username = server.user();
    s.password = server.password();
    s.passive = true;
    s.readTimeoutMs = 5000;
    s.connectTimeoutMs = 5000;
}

// Pages page0.html... in a local folder; stage of page i: stageOf(i).
QList<PublishFile> writePages(const QString& folder, int count, const std::function<int(int)>& stageOf = {})
{
    QList<PublishFile> files;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("page%1.html").arg(i);
        writeFile(folder + u'/' + name, pageBytes(i, 'n'));
        files.append({folder + u'/' + name, name, SendWhen::Always, stageOf ? stageOf(i) : 0});
    }
    return files;
}

QStringList commandsOf(const QString& logPath)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// One upload on up to `sessions` sessions, its log lines kept.
struct Upload
{
    FtpClient client;
    FtpRemoteFolder folder{client};
    QStringList log;
    QStringList conversation;
    PublishOptions options;

    Upload(const FtpTestServer& server, int sessions)
    {
        pointAt(client, server);
        client.settings().conversationLog = [](const QString&) {}; // as --verbose asks for it
        options.log = [this](const QString& line) { log.append(line); };
        options.retryPausesMs = {50, 100, 200};
        options.sessions = sessions;
        options.moreSessions = FtpSessionsLike(client.settings());
        options.conversationLog = [this](const QString& line) { conversation.append(line); };
    }
};

} // namespace

class ParallelPublishTest : public QObject
{
    Q_OBJECT

private slots:
    // However many sessions the server takes, every page arrives whole, and a refusal of more sessions
    // is said once.
    void pagesArriveOnTheSessionsTheServerTakes_data()
    {
        QTest::addColumn<int>("sessions");
        QTest::addColumn<int>("serverLimit"); // 0: none
        QTest::addColumn<bool>("refusalTold");
        QTest::newRow("one session") << 1 << 0 << false;
        QTest::newRow("four sessions") << 4 << 0 << false;
        QTest::newRow("four asked, two allowed") << 4 << 2 << true;
        QTest::newRow("ten asked, one allowed") << 10 << 1 << true;
    }
    void pagesArriveOnTheSessionsTheServerTakes()
    {
        QFETCH(int, sessions);
        QFETCH(int, serverLimit);
        QFETCH(bool, refusalTold);
        QTemporaryDir local;
        QTemporaryDir root;
        const QList<PublishFile> files = writePages(local.path(), 24);
        QStringList faults{QStringLiteral("--reply-delay"), ReplyDelayMs};
        if (serverLimit > 0) {
            faults << QStringLiteral("--max-sessions") << QString::number(serverLimit);
        }
        FtpTestServer server;
        QVERIFY2(server.startPyftpdlib(root.path(), faults), qPrintable(server.errorString()));
        Upload upload(server, sessions);
        Publisher publisher(upload.folder, upload.options);
        const bool ok = publisher.open(QString()) && publisher.send(files);
        QVERIFY(publisher.close());
        const QString log = upload.log.join(u'\n');
        QVERIFY2(ok, qPrintable(publisher.errorString() + u'\n' + log));
        QCOMPARE(publisher.sentCount(), 24);
        QCOMPARE(log.count(QStringLiteral("did not accept another session")), refusalTold ? 1 : 0);
        QCOMPARE(fileNames(root.path()).size(), 24);
        for (int i = 0; i < 24; ++i) {
            QCOMPARE(readFile(root.filePath(QStringLiteral("page%1.html").arg(i))), pageBytes(i, 'n'));
        }
        if (sessions > 1) {
            // --verbose tells the sessions apart.
            QVERIFY(upload.conversation.filter(QStringLiteral("[1] > STOR")).size() > 0);
        }
    }

    // A page costs four round trips on a session (STOR, the transfer's end, SIZE, then the rename with
    // the next page's PASV), one fewer than with PASV on its own, as the server counts them.
    void aPageCostsFourRoundTrips()
    {
        QTemporaryDir local;
        QTemporaryDir root;
        const QString tripsPath = local.filePath(QStringLiteral("trips.log"));
        const QList<PublishFile> files = writePages(local.path(), 20);
        FtpTestServer server;
        QVERIFY2(server.startPyftpdlib(root.path(), {QStringLiteral("--reply-delay"), ReplyDelayMs,
                                                     QStringLiteral("--round-trip-log"), tripsPath}),
                 qPrintable(server.errorString()));
        Upload upload(server, 1);
        Publisher publisher(upload.folder, upload.options);
        QVERIFY(publisher.open(QString()) && publisher.send(files));
        QVERIFY(publisher.close());
        const QStringList trips = commandsOf(tripsPath);
        // From the first page's STOR on, each page waits for STOR, the transfer's end, SIZE and the
        // rename; no PASV waits on its own. The first STOR went in the write of its PASV, so the server
        // counts that round trip under the PASV.
        const qsizetype firstStore =
            std::find(trips.begin(), trips.end(), QStringLiteral("1 data end")) - trips.begin() - 1;
        QVERIFY(firstStore > 0 && firstStore < trips.size());
        QCOMPARE(trips[firstStore], QStringLiteral("1 PASV"));
        const QStringList pages = trips.mid(firstStore + 1);
        QCOMPARE(pages.filter(QStringLiteral("PASV")).size(), 0);
        QCOMPARE(pages.size() + 1, 4 * 20 + 1); // and the QUIT
    }

    // On several sessions pages go in groups: a group's sizes are asked for in one write and its renames
    // sent in another, so a page costs fewer round trips than the four of one at a time. A drop inside a
    // group leaves every live page whole, and a page is renamed only after the size of its own
    // temporary file was asked for since it was last stored.
    void groupsOfPagesSaveRoundTrips_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("no fault") << QStringList();
        QTest::newRow("drops inside groups")
            << QStringList{QStringLiteral("--close-during-stor"), QStringLiteral("100"),
                           QStringLiteral("--close-on-upload"), QStringLiteral("4,7")};
    }
    void groupsOfPagesSaveRoundTrips()
    {
        QFETCH(QStringList, faults);
        QTemporaryDir local;
        QTemporaryDir root;
        const QString tripsPath = local.filePath(QStringLiteral("trips.log"));
        const QString logPath = local.filePath(QStringLiteral("commands.log"));
        const QList<PublishFile> files = writePages(local.path(), 24);
        for (const PublishFile& file : files) {
            writeFile(root.filePath(file.remoteName), QByteArray(3000, 'o'));
        }
        FtpTestServer server;
        QVERIFY2(server.startPyftpdlib(root.path(), QStringList{QStringLiteral("--reply-delay"), ReplyDelayMs,
                                                                QStringLiteral("--round-trip-log"), tripsPath,
                                                                QStringLiteral("--command-log"), logPath} +
                                                        faults),
                 qPrintable(server.errorString()));
        Upload upload(server, 2);
        Publisher publisher(upload.folder, upload.options);
        const bool ok = publisher.open(QString()) && publisher.send(files);
        QVERIFY(publisher.close());
        QVERIFY2(ok, qPrintable(publisher.errorString() + u'\n' + upload.log.join(u'\n')));
        for (int i = 0; i < 24; ++i) {
            QCOMPARE(readFile(root.filePath(QStringLiteral("page%1.html").arg(i))), pageBytes(i, 'n'));
        }
        QCOMPARE(fileNames(root.path()).size(), 24); // no temporary file left
        // The server's order of commands: STOR of a temporary file, its SIZE, then its rename.
        QSet<QString> confirmed;
        QString from;
        for (const QString& command : commandsOf(logPath)) {
            const QString argument = command.section(u' ', 1);
            if (command.startsWith(QStringLiteral("STOR "))) {
                confirmed.remove(argument);
            } else if (command.startsWith(QStringLiteral("SIZE "))) {
                confirmed.insert(argument);
            } else if (command.startsWith(QStringLiteral("RNFR "))) {
                from = argument;
            } else if (command.startsWith(QStringLiteral("RNTO page"))) {
                QVERIFY2(confirmed.contains(from), qPrintable(from + QStringLiteral(" renamed unconfirmed")));
            }
        }
        if (faults.isEmpty()) {
            // The waits for pages (log-ins, listing and QUITs aside): four a page one at a time.
            const QStringList trips = commandsOf(tripsPath);
            const qsizetype pageTrips = std::count_if(trips.begin(), trips.end(),
                                                      [](const QString& trip) {
                                                          const QString what = trip.section(u' ', 1);
                                                          return what.startsWith(QStringLiteral("STOR")) ||
                                                                 what.startsWith(QStringLiteral("PASV")) ||
                                                                 what.startsWith(QStringLiteral("EPSV")) ||
                                                                 what == QStringLiteral("data end") ||
                                                                 what.startsWith(QStringLiteral("SIZE")) ||
                                                                 what.startsWith(QStringLiteral("RNFR"));
                                                      }) -
                                        trips.filter(QStringLiteral(" MLSD")).size(); // the listing's own PASV
            const double perPage = double(pageTrips) / files.size();
            qInfo("%.2f round trips a page", perPage);
            QVERIFY2(perPage <= 3.0, qPrintable(trips.join(u'\n')));
        } else {
            QVERIFY(upload.log.join(u'\n').contains(QStringLiteral("trying again")));
        }
    }

    // Drops during uploads on several sessions: each dropped page is tried again on its session, the
    // others go on, and no live page is ever partial (every name holds its old or its new page).
    void dropsOnSeveralSessionsLeaveNoPartialPage()
    {
        QTemporaryDir local;
        QTemporaryDir root;
        const QList<PublishFile> files = writePages(local.path(), 16);
        for (const PublishFile& file : files) {
            writeFile(root.filePath(file.remoteName), QByteArray(3000, 'o'));
        }
        FtpTestServer server;
        QVERIFY2(server.startPyftpdlib(root.path(), {QStringLiteral("--reply-delay"), ReplyDelayMs,
                                                     QStringLiteral("--close-during-stor"), QStringLiteral("100"),
                                                     QStringLiteral("--close-on-upload"), QStringLiteral("2,3,4,9")}),
                 qPrintable(server.errorString()));
        Upload upload(server, 4);
        Publisher publisher(upload.folder, upload.options);
        const bool ok = publisher.open(QString()) && publisher.send(files);
        QVERIFY(publisher.close());
        QVERIFY2(ok, qPrintable(publisher.errorString() + u'\n' + upload.log.join(u'\n')));
        QVERIFY(upload.log.join(u'\n').contains(QStringLiteral("trying again")));
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(readFile(root.filePath(QStringLiteral("page%1.html").arg(i))), pageBytes(i, 'n'));
        }
        QCOMPARE(fileNames(root.path()).size(), 16); // no temporary file left
    }

    // Each stage is in place before the first file of the next is renamed onto its name: no page
    // links to one not yet there.
    void stagesGoUpInOrder()
    {
        QTemporaryDir local;
        QTemporaryDir root;
        const QString logPath = local.filePath(QStringLiteral("commands.log"));
        // 12 article pages, 4 directory pages, then 2 files that link to them.
        const QList<PublishFile> files = writePages(local.path(), 18, [](int i) {
            return i < 12 ? 0 : i < 16 ? 1 : 2;
        });
        FtpTestServer server;
        QVERIFY2(server.startPyftpdlib(root.path(), {QStringLiteral("--reply-delay"), ReplyDelayMs,
                                                     QStringLiteral("--command-log"), logPath}),
                 qPrintable(server.errorString()));
        Upload upload(server, 4);
        Publisher publisher(upload.folder, upload.options);
        QVERIFY(publisher.open(QString()) && publisher.send(files));
        QVERIFY(publisher.close());
        // The server's own order of renames.
        QList<int> stages;
        for (const QString& command : commandsOf(logPath)) {
            if (command.startsWith(QStringLiteral("RNTO page"))) {
                const int number = command.mid(9).section(u'.', 0, 0).toInt();
                stages.append(files[number].stage);
            }
        }
        QCOMPARE(stages.size(), 18);
        QVERIFY2(std::is_sorted(stages.begin(), stages.end()), qPrintable(commandsOf(logPath).join(u'\n')));
    }

    // Stop: no page is handed out after it, the pages under way finish whole, every session ends with
    // QUIT, and what was not sent is named.
    void stopEndsEverySession()
    {
        QTemporaryDir local;
        QTemporaryDir root;
        const QString logPath = local.filePath(QStringLiteral("commands.log"));
        const QList<PublishFile> files = writePages(local.path(), 40);
        FtpTestServer server;
        QVERIFY2(server.startPyftpdlib(root.path(), {QStringLiteral("--reply-delay"), ReplyDelayMs,
                                                     QStringLiteral("--command-log"), logPath}),
                 qPrintable(server.errorString()));
        Upload upload(server, 3);
        int asked = 0;
        upload.options.stopRequested = [&asked] { return ++asked > 10; };
        {
            Publisher publisher(upload.folder, upload.options);
            QVERIFY(publisher.open(QString()));
            QVERIFY(!publisher.send(files));
            QVERIFY2(publisher.errorString().contains(QStringLiteral("Stopped before")),
                     qPrintable(publisher.errorString()));
            QVERIFY(publisher.sentCount() < 40);
            QVERIFY(publisher.close());
        }
        const QStringList commands = commandsOf(logPath);
        QCOMPARE(commands.filter(QStringLiteral("QUIT")).size(), commands.filter(QStringLiteral("USER")).size());
        for (const QString& name : fileNames(root.path())) {
            QVERIFY2(!name.endsWith(QStringLiteral(".quorvel-part")), qPrintable(name));
            const int number = name.mid(4).section(u'.', 0, 0).toInt();
            QCOMPARE(readFile(root.filePath(name)), pageBytes(number, 'n'));
        }
    }

    // A page the server keeps refusing for a passing cause (452, a full disk for that file) is named
    // after its tries, and the pages after it still go, on one session as on several.
    void aPassingFailureEndsOnlyItsPage_data()
    {
        QTest::addColumn<int>("sessions");
        QTest::newRow("one session") << 1;
        QTest::newRow("three sessions") << 3;
    }
    void aPassingFailureEndsOnlyItsPage()
    {
        QFETCH(int, sessions);
        QTemporaryDir local;
        QTemporaryDir root;
        const QList<PublishFile> files = writePages(local.path(), 8);
        FtpTestServer server;
        QVERIFY2(server.startPyftpdlib(root.path(), {QStringLiteral("--refuse-stor"), QStringLiteral("page2*"),
                                                     QStringLiteral("--refuse-stor-code"), QStringLiteral("452")}),
                 qPrintable(server.errorString()));
        Upload upload(server, sessions);
        Publisher publisher(upload.folder, upload.options);
        QVERIFY(publisher.open(QString()));
        QVERIFY(!publisher.send(files));
        QVERIFY(publisher.close());
        QCOMPARE(publisher.failures().size(), 1);
        QVERIFY2(publisher.failures().first().contains(QStringLiteral("page2.html")),
                 qPrintable(publisher.errorString()));
        QCOMPARE(upload.log.filter(QStringLiteral("trying again")).size(), 3);
        QCOMPARE(publisher.sentCount(), 7);
        QCOMPARE(fileNames(root.path()).size(), 7);
    }

    // When no page goes any more (every transfer fails for a passing cause), the send ends after a few
    // pages instead of spending every try on every page.
    void aServerThatTakesNoPageEndsTheSend()
    {
        QTemporaryDir local;
        QTemporaryDir root;
        const QList<PublishFile> files = writePages(local.path(), 12);
        FtpTestServer server;
        QVERIFY2(server.startPyftpdlib(root.path(), {QStringLiteral("--refuse-stor"), QStringLiteral("*"),
                                                     QStringLiteral("--refuse-stor-code"), QStringLiteral("452")}),
                 qPrintable(server.errorString()));
        Upload upload(server, 1);
        Publisher publisher(upload.folder, upload.options);
        QVERIFY(publisher.open(QString()));
        QVERIFY(!publisher.send(files));
        QVERIFY(publisher.close());
        QVERIFY(publisher.unreachable());
        QCOMPARE(publisher.failures().size(), 4); // three pages, then the rest named at once
        QVERIFY2(publisher.failures().last().contains(QStringLiteral("Not uploaded: \"page3.html\" and the 8 file(s)")),
                 qPrintable(publisher.errorString()));
        QCOMPARE(upload.log.filter(QStringLiteral("trying again")).size(), 3); // the first page's only
    }
};

QTEST_GUILESS_MAIN(ParallelPublishTest)
#include "ParallelPublishTest.moc"
