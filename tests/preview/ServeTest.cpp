// `quorvel serve` as a user runs it: the demo's pages in a real browser, an edit on disk showing up in
// the open page by itself, requests outside the preview refused, and the project file and the output
// folder exactly as they were after the session.

#include "ProgramRun.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every file under folder with its bytes and modification time.
QMap<QString, QPair<QByteArray, QDateTime>> snapshot(const QString& folder)
{
    // Keyed by full path, so one == between two snapshots catches a file added, removed or
    // changed, and also one written again with the same bytes, because its modification time has
    // moved.
    QMap<QString, QPair<QByteArray, QDateTime>> files;
    // Hidden files count too. Folders themselves are not recorded, so an empty folder that appears
    // or vanishes makes no difference.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, {readFile(path), QFileInfo(path).lastModified()});
    }
    return files;
}

// The status line and body of one request sent as given (no client tidies the path up first).
QByteArray rawRequest(quint16 port, const QByteArray& path, const QByteArray& host = "127.0.0.1",
                      const QByteArray& method = "GET")
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    // The empty answer of a failed connection begins with no status line, so each
    // startsWith("HTTP/1.1 ...") check in the tests fails on it.
    if (!socket.waitForConnected(10'000)) {
        return {};
    }
    socket.write(method + ' ' + path + " HTTP/1.1\r\nHost: " + host + ':' + QByteArray::number(port) +
                 "\r\nConnection: close\r\n\r\n");
    // The server may keep the connection open: the answer ends where its Content-Length says.
    QByteArray answer;
    // Each round waits up to ten seconds for more bytes. When none come, or the server closes the
    // connection, the loop ends and what has arrived so far is returned.
    while (socket.waitForReadyRead(10'000)) {
        answer += socket.readAll();
        const qsizetype body = answer.indexOf("\r\n\r\n");
        if (body < 0) {
            continue;
        }
        // A HEAD answer states a Content-Length but brings no body. Waiting for that many bytes
        // would last until the timeout.
        if (method == "HEAD") {
            break;
        }
        // The leading line break ties the match to the start of a header line, so a longer name
        // that merely ends in Content-Length does not match. Only the part before the blank line
        // is searched, never the page text.
        static const QRegularExpression length(QStringLiteral("\r\nContent-Length: *(\\d+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = length.match(QString::fromLatin1(answer.first(body)));
        // The 4 is the length of the blank line's "\r\n\r\n". With the headers ending at index 100
        // and a Content-Length of 20, the answer is whole at 124 bytes. Without the header there
        // is nothing to wait for.
        if (!match.hasMatch() || answer.size() >= body + 4 + match.captured(1).toLongLong()) {
            break;
        }
    }
    return answer;
}

// A running `quorvel serve`, stopped when it goes out of scope.
class ServeSession
{
public:
    // Only starts the process. The server may not listen yet, so waitForPort() has to come before
    // the first request.
    explicit ServeSession(const QStringList& arguments)
    {
        m_process.setProgram(quorvelProgram());
        m_process.setArguments(QStringList{QStringLiteral("serve")} + arguments);
        m_process.start();
    }
    // A failed QVERIFY returns from the test at once, and this still ends the server then. The
    // tests declare the session after their QTemporaryDir, so the server is gone before its folder
    // is removed.
    ~ServeSession() { stop(); }

    // The port from the line the program prints once it listens; 0 when it ended or never said it.
    quint16 waitForPort()
    {
        static const QRegularExpression address(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/"));
        QDeadlineTimer deadline(60'000);
        // Waiting in slices of 200 ms lets the loop notice soon that the program has ended,
        // instead of sitting out the whole minute.
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(200);
            m_output += m_process.readAllStandardOutput();
            // The match runs over all output so far, so an address split over two reads is still
            // found. The closing slash in the pattern keeps a half-read port, such as 43 of 43210,
            // from being taken.
            const QRegularExpressionMatch match = address.match(QString::fromUtf8(m_output));
            if (match.hasMatch()) {
                return quint16(match.captured(1).toUInt());
            }
        }
        return 0;
    }
    // For failure messages: puts the output that waitForPort() has already read in front of what
    // came since, followed by the error output.
    QString said()
    {
        m_output += m_process.readAllStandardOutput();
        return QString::fromUtf8(m_output + m_process.readAllStandardError());
    }
    void stop()
    {
        // The check makes a second call harmless, which is needed because tests call stop()
        // themselves and the destructor calls it again. The program gets ten seconds to end by
        // itself before it is killed.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10'000)) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// Takes the first of the two names found on the PATH. Empty means neither is installed, and the
// browser part of the test is then skipped.
QString chromium()
{
    for (const char* name : {"chromium", "chromium-browser"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) {
            return found;
        }
    }
    return {};
}

} // namespace

// Every test function, and every data row of one, copies the demo into a fresh temporary folder
// and starts its own server, so no session sees another's edits.
class ServeTest : public QObject
{
    Q_OBJECT

private slots:
    void openPageShowsAnEditAndNothingOfTheProjectChanges()
    {
        QTemporaryDir dir;
        const QString site = dir.filePath(QStringLiteral("site"));
        const QString projectPath = copyDemoProject(dir.filePath(QStringLiteral("demo")), site);
        const ProgramRun built = runQuorvel({QStringLiteral("build"), projectPath, QStringLiteral("--yes")});
        QVERIFY2(built.exitCode == 0, qPrintable(built.errorText()));
        // Taken after the build and before the server starts, so that any difference found at the
        // end comes from the session.
        const auto siteBefore = snapshot(site);
        const QByteArray projectBefore = readFile(projectPath);
        const QDateTime projectTimeBefore = QFileInfo(projectPath).lastModified();

        ServeSession serve({projectPath});
        const quint16 port = serve.waitForPort();
        QVERIFY2(port != 0, qPrintable(serve.said()));

        const QByteArray page = rawRequest(port, "/saving-seeds.html");
        QVERIFY2(page.startsWith("HTTP/1.1 200"), page.constData());
        QVERIFY(page.contains("/__quorvel/build"));
        const QByteArray head = rawRequest(port, "/saving-seeds.html", "127.0.0.1", "HEAD");
        // Ending in the blank line shows that no body followed the headers, and the count of 1
        // that the length is not stated twice.
        QVERIFY2(head.startsWith("HTTP/1.1 200") && head.count("Content-Length:") == 1 && head.endsWith("\r\n\r\n"),
                 head.constData());

        // Another preview of the same project would build into this one's folder.
        const ProgramRun second = runQuorvel({QStringLiteral("serve"), projectPath}, 30'000);
        // The first session is still running here, and that is what the second one has to notice.
        // Moving this check behind serve.stop() would take away its reason to fail.
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.errorText().contains(QLatin1String("Another preview of this project")),
                 qPrintable(second.errorText()));

        const QString browser = chromium();
        if (browser.isEmpty()) {
            // The checks above need no browser and have run by now. The skip leaves the function,
            // so the edit and the comparisons at the end are not made.
            QSKIP("chromium is not installed");
        }
        QTemporaryDir profile;
        QProcess watcher;
        watcher.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(QUORVEL_TEST_DATA "/watch_page.py"), browser, profile.path(),
                       QStringLiteral("http://127.0.0.1:%1/saving-seeds.html").arg(port),
                       QStringLiteral("Label everything"), QStringLiteral("Seeds keep for three years"),
                       QStringLiteral("60")});
        // From here the test and the script take turns: the test waits for "first", edits the
        // article, sends "changed", and expects "later" and exit code 0.
        QVERIFY(watcher.waitForStarted());
        QByteArray watched;
        QDeadlineTimer deadline(90'000);
        // The loop also ends when the script does, so a script that fails early is reported at
        // once and not after ninety seconds.
        while (!watched.contains("first") && watcher.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            watcher.waitForReadyRead(200);
            watched += watcher.readAllStandardOutput();
        }
        QVERIFY2(watched.contains("first"), watched.constData());

        const QString article = dir.filePath(QStringLiteral("demo/articles/saving-seeds.txt"));
        // Edited only after "first" has come. Earlier, the page could already hold the new
        // sentence when first opened, and the test would not show that an open page changes.
        writeFile(article, readFile(article) + "Seeds keep for three years in a tin.\r\n");
        watcher.write("changed\n");
        QVERIFY(watcher.waitForFinished(90'000));
        watched += watcher.readAllStandardOutput();
        QVERIFY2(watcher.exitCode() == 0 && watched.contains("later"), watched.constData());

        // Stopped before comparing, so that anything the server writes on its way out is covered
        // as well.
        serve.stop();
        QCOMPARE(readFile(projectPath), projectBefore);
        // The same bytes written again would pass the comparison above; the time shows that the
        // file was not written at all.
        QCOMPARE(QFileInfo(projectPath).lastModified(), projectTimeBefore);
        QVERIFY(snapshot(site) == siteBefore);
    }

    // Each further turn adds one page to those served: the daily article with 1, the weekly one
    // with 2. The published page is there in every row, the unscheduled one in none.
    void dripShowsThePublishedArticlesAndTheNextPicks_data()
    {
        QTest::addColumn<QString>("turns");
        QTest::addColumn<QStringList>("served");
        QTest::addColumn<QStringList>("missing");
        const QString published = QStringLiteral("/alpine-plants.html");
        const QString daily = QStringLiteral("/saving-seeds.html");
        const QString weekly = QStringLiteral("/attracting-bees.html");
        const QString unscheduled = QStringLiteral("/salad-all-summer.html");
        QTest::newRow("now") << QStringLiteral("0") << QStringList{published}
                             << QStringList{daily, weekly, unscheduled};
        QTest::newRow("next turn") << QStringLiteral("1") << QStringList{published, daily}
                                   << QStringList{weekly, unscheduled};
        QTest::newRow("two turns") << QStringLiteral("2") << QStringList{published, daily, weekly}
                                   << QStringList{unscheduled};
    }
    void dripShowsThePublishedArticlesAndTheNextPicks()
    {
        QFETCH(QString, turns);
        QFETCH(QStringList, served);
        QFETCH(QStringList, missing);
        QTemporaryDir dir;
        const QString demo = dir.filePath(QStringLiteral("demo"));
        const QString projectPath = copyDemoProject(demo, dir.filePath(QStringLiteral("site")));
        // One article published; a daily one due now, a weekly one due in three days.
        const QString schedule = QDir(qEnvironmentVariable("QUORVEL_HOME")).filePath(QStringLiteral("Schedule.ini"));
        // Counts whole days from 30 December 1899, the day zero of OLE dates; 1 January 2000 is
        // 36526. The time of day plays no part, so the value has no fraction that
        // QByteArray::number() with its six digits could cut off.
        const double now = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).daysTo(QDateTime::currentDateTime());
        const QByteArray articles = demo.toUtf8() + "/articles/";
        // LastUploaded is numbered by schedule type, not by file: 0 is the daily type of File0, 2
        // the weekly type of File1. One day after now - 2 has passed, so File0 is due; seven days
        // after now - 4 is now + 3, so File1 comes later.
        writeFile(schedule, "[" + projectPath.toUtf8() + "]\r\nNrFiles=2\r\nFile0=" + articles +
                                "saving-seeds.txt\r\nScheduleType0=0\r\nFile1=" + articles +
                                "attracting-bees.txt\r\nScheduleType1=2\r\nLastUploaded0=" +
                                QByteArray::number(now - 2) + "\r\nLastUploaded2=" + QByteArray::number(now - 4) +
                                "\r\nTotalUploaded=1\r\nAlreadyUploadedTXT0=" + articles + "alpine-plants.txt\r\n");
        const QByteArray scheduleBefore = readFile(schedule);

        ServeSession serve({projectPath, QStringLiteral("--drip"), turns});
        const quint16 port = serve.waitForPort();
        QVERIFY2(port != 0, qPrintable(serve.said()));
        for (const QString& page : served) {
            QVERIFY2(rawRequest(port, page.toUtf8()).startsWith("HTTP/1.1 200"), qPrintable(page));
        }
        for (const QString& page : missing) {
            QVERIFY2(rawRequest(port, page.toUtf8()).startsWith("HTTP/1.1 404"), qPrintable(page));
        }
        serve.stop();
        // Previewing coming turns must not use them up: the schedule has to hold the same bytes as
        // before the session.
        QCOMPARE(readFile(schedule), scheduleBefore);
        // The schedule lies in QUORVEL_HOME, outside the temporary folder, so nothing else here
        // removes it before the next row or test.
        QFile::remove(schedule);
    }

    // The first four rows spell the way to the project file differently: plain, with %2e for the
    // dot, %2f for the slash and %5c for the backslash. The link row stays inside the preview by
    // name but leads out of it. The last row asks for an existing page, so only its host name can
    // be the reason for a refusal.
    void requestsOutsideThePreviewAreRefused_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("host");
        QTest::newRow("dot dot") << QByteArray("/../demo/demo.prj") << QByteArray("127.0.0.1");
        QTest::newRow("encoded") << QByteArray("/%2e%2e/%2e%2e/demo/demo.prj") << QByteArray("127.0.0.1");
        QTest::newRow("encoded slash") << QByteArray("/..%2f..%2fdemo%2fdemo.prj") << QByteArray("127.0.0.1");
        QTest::newRow("backslash") << QByteArray("/..%5c..%5cdemo%5cdemo.prj") << QByteArray("127.0.0.1");
        QTest::newRow("link in the preview") << QByteArray("/project-link.prj") << QByteArray("127.0.0.1");
        QTest::newRow("another host name") << QByteArray("/saving-seeds.html") << QByteArray("attacker.example");
    }
    void requestsOutsideThePreviewAreRefused()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, host);
        QTemporaryDir dir;
        const QString projectPath =
            copyDemoProject(dir.filePath(QStringLiteral("demo")), dir.filePath(QStringLiteral("site")));
        ServeSession serve({projectPath});
        const quint16 port = serve.waitForPort();
        QVERIFY2(port != 0, qPrintable(serve.said()));
        // A link planted in the preview folder itself (the copy of the output folder never makes one).
        QDirIterator previews(QDir(qEnvironmentVariable("QUORVEL_HOME")).filePath(QStringLiteral("Previews")),
                              QDir::Dirs | QDir::NoDotAndDotDot);
        // The name of the preview folder is not known here, so every folder under Previews gets
        // the link. This comes after waitForPort(), with the server already running.
        while (previews.hasNext()) {
            QFile::link(projectPath, previews.next() + QStringLiteral("/project-link.prj"));
        }

        const QByteArray answer = rawRequest(port, path, host);
        QVERIFY2(answer.startsWith("HTTP/1.1 403"), answer.constData());
        // This section heading stands in the project file, so finding it would mean that the
        // file's content was sent along with the refusal.
        QVERIFY(!answer.contains("[ProjectSpecific]"));
        // Shows that the same server still serves an ordinary page, so the 403 was meant for the
        // request and not given to everything.
        QVERIFY(rawRequest(port, "/saving-seeds.html").startsWith("HTTP/1.1 200"));
    }
};

// A core application without a display is enough, since the browser runs as a process of its own.
QTEST_GUILESS_MAIN(ServeTest)
#include "ServeTest.moc"
