// The sitemap and the feed on the server: uploaded after the pages by an upload after a build, and
// grown by one article per scheduled turn, as a feed reader (feedparser) sees them on the server.

#include "GenerationRun.h"
#include "ScheduleList.h"
#include "ScheduledRun.h"
#include "SiteFileChecks.h"
#include "UploadPhases.h"
#include "UploadTestSite.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

const QString Site = QStringLiteral("https://example.org/dogs/");
const QDateTime T0(QDate(2026, 3, 10), QTime(9, 0));

QList<QJsonObject> entries(const QJsonObject& feed)
{
    QList<QJsonObject> list;
    for (const QJsonValue& entry : feed.value(QStringLiteral("entries")).toArray()) {
        list.append(entry.toObject());
    }
    return list;
}

// One scheduled run at a fixed time; the random pick takes the last waiting file.
bool scheduledRunAt(const QDateTime& now, QString* log)
{
    ScheduledRunOptions options;
    options.clock = [now] { return now; };
    options.randomIndex = [](int bound) { return bound - 1; };
    options.connectTimeoutMs = 5000;
    options.readTimeoutMs = 5000;
    options.report = [log](const QString& line) { *log += line + u'\n'; };
    ScheduledRunResult result;
    QString error;
    if (!RunScheduledUploads(options, &result, &error)) {
        *log += error;
        return false;
    }
    return result.entries == 0;
}

} // namespace

class SiteFilesUploadTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        m_serverRoot = m_root->filePath(QStringLiteral("server"));
        QDir().mkpath(m_serverRoot);
        QFile::remove(scheduleFilePath());
        QVERIFY2(m_ftp.startPyftpdlib(m_serverRoot), qPrintable(m_ftp.errorString()));
    }

    void cleanup() { m_ftp.stop(); }

    // The site had over 50,000 pages once (an index of numbered sitemaps): now that it fits one sitemap,
    // the numbered ones go from the output folder and from the server.
    void uploadAfterBuildPutsSitemapAndFeed()
    {
        TestSite site = TestSite::make(m_root->filePath(QStringLiteral("site")), 2);
        site.pointAt(m_ftp);
        site.project.settings.SiteAddress = Site;
        QDir().mkpath(site.outputFolder());
        const QByteArray index = "<?xml version=\"1.0\"?>\n"
                                 "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
                                 "<sitemap><loc>" +
                                 Site.toUtf8() + "sitemap-1.xml</loc></sitemap>\n</sitemapindex>\n";
        writeFile(site.outputFolder() + QStringLiteral("/sitemap.xml"), index);
        for (const QString& folder : {site.outputFolder(), m_serverRoot}) {
            writeFile(folder + QStringLiteral("/sitemap-1.xml"), "<urlset/>");
        }
        RecordingHost host;
        const RunResult result = runGenerationWithState(site.project, host, RunStart::ProcessAndUpload, fullPhases());
        QCOMPARE(result.outcome, RunOutcome::Completed);
        QCOMPARE(host.messageTitles(), QStringList{QStringLiteral("Information")});
        for (const QString& name : {QStringLiteral("sitemap.xml"), QStringLiteral("feed.xml")}) {
            QCOMPARE(readFile(m_serverRoot + u'/' + name), readFile(site.outputFolder() + u'/' + name));
        }
        QVERIFY(!QFileInfo::exists(site.outputFolder() + QStringLiteral("/sitemap-1.xml")));
        QVERIFY(!QFileInfo::exists(m_serverRoot + QStringLiteral("/sitemap-1.xml")));
    }

    // Three daily turns publish one article each: the feed on the server gains it at the top, and the
    // articles already there keep their times.
    void scheduledDripGrowsTheFeedOneEntryPerTurn()
    {
        QString why;
        if (!feedparserAvailable(&why)) {
            QSKIP(qPrintable(why));
        }
        TestSite site = TestSite::make(m_root->filePath(QStringLiteral("site")), 3);
        site.pointAt(m_ftp);
        site.project.settings.SiteAddress = Site;
        QVERIFY(site.save());
        QString error;
        QVERIFY2(RegisterProject(site.projectPath, site.articles, 0, &error, T0.addDays(-1)), qPrintable(error));

        const QString served = m_serverRoot + QStringLiteral("/feed.xml");
        QStringList titles;
        QStringList times;
        for (int turn = 0; turn < 3; ++turn) {
            if (turn > 0) {
                QThread::msleep(1100); // so that a time taken anew would differ
            }
            QString log;
            QVERIFY2(scheduledRunAt(T0.addDays(turn), &log), qPrintable(log));
            const QJsonObject feed = parseFeed(served);
            QVERIFY2(!feed.value(QStringLiteral("bozo")).toBool(),
                     qPrintable(feed.value(QStringLiteral("bozo_exception")).toString()));
            const QList<QJsonObject> now = entries(feed);
            QCOMPARE(now.size(), turn + 1);
            const int picked = 2 - turn;
            QCOMPARE(now.first().value(QStringLiteral("title")).toString(), QStringLiteral("Headline %1").arg(picked));
            QCOMPARE(now.first().value(QStringLiteral("link")).toString(),
                     Site + QStringLiteral("article%1.html").arg(picked));
            for (int i = 0; i < titles.size(); ++i) {
                QCOMPARE(now[i + 1].value(QStringLiteral("title")).toString(), titles[i]);
                QCOMPARE(now[i + 1].value(QStringLiteral("published")).toString(), times[i]);
            }
            titles.prepend(now.first().value(QStringLiteral("title")).toString());
            times.prepend(now.first().value(QStringLiteral("published")).toString());
            QVERIFY(readFile(m_serverRoot + QStringLiteral("/sitemap.xml"))
                        .contains((Site + QStringLiteral("article%1.html").arg(picked)).toUtf8()));
        }
        QVERIFY(times.first() != times.last());
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_serverRoot;
    FtpTestServer m_ftp;
};

QTEST_GUILESS_MAIN(SiteFilesUploadTest)
#include "SiteFilesUploadTest.moc"
