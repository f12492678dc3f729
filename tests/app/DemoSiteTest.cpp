// The demo project, built as scripts/run-demo.sh builds it: its site carries a sitemap the schema
// accepts and a feed a feed reader reads, newest article first.

#include "ProgramRun.h"
#include "SiteFileChecks.h"
#include "TestFiles.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

class DemoSiteTest : public QObject
{
    Q_OBJECT

private slots:
    void demoSiteHasValidSitemapAndFeed()
    {
        QString why;
        // The || stops at the first missing tool, so "why" names that one as the reason for the
        // skip.
        if (!xmllintAvailable(&why) || !feedparserAvailable(&why)) {
            QSKIP(qPrintable(why));
        }
        QTemporaryDir dir;
        const QString demo = QStringLiteral(QUORVEL_SOURCE_DIR "/examples/demo");
        const QString site = dir.filePath(QStringLiteral("demo-site"));
        QByteArray project = readFile(demo + QStringLiteral("/demo.prj.in"));
        // The template holds placeholders for its two folders; the site goes into the temporary
        // folder, so the source tree stays as it is.
        project.replace("@DEMO_DIR@", demo.toLocal8Bit()).replace("@SITE_DIR@", site.toLocal8Bit());
        const QString projectPath = dir.filePath(QStringLiteral("demo.prj"));
        writeFile(projectPath, project);

        const ProgramRun run =
            runQuorvel({QStringLiteral("build"), projectPath, QStringLiteral("--yes"), QStringLiteral("--overwrite=all")});
        // On failure both output streams are printed, as the exit code alone would not tell what
        // went wrong.
        QVERIFY2(run.exitCode == 0, qPrintable(run.outputText() + run.errorText()));

        const QString sitemap = site + QStringLiteral("/sitemap.xml");
        // The sitemap is held against a schema, the feed below only against xmllint's own checks.
        QCOMPARE(xmllintProblems(sitemap, QStringLiteral(QUORVEL_SOURCE_DIR "/tests/directory/fixtures/sitemap.xsd")),
                 QString());
        QVERIFY(readFile(sitemap).contains("<loc>https://garden.example.org/notes/index.html</loc>"));

        const QString feedPath = site + QStringLiteral("/feed.xml");
        QCOMPARE(xmllintProblems(feedPath), QString());
        const QJsonObject feed = parseFeed(feedPath);
        // feedparser sets "bozo" when a feed is malformed, even if it could still read entries
        // from it.
        QVERIFY(!feed.value(QStringLiteral("bozo")).toBool());
        const QJsonArray entries = feed.value(QStringLiteral("entries")).toArray();
        QCOMPARE(entries.size(), 12);
        // The parsed entries keep the order of the feed, so the first must be the newest article.
        QCOMPARE(entries.first().toObject().value(QStringLiteral("link")).toString(),
                 QStringLiteral("https://garden.example.org/notes/winter-care-for-pots.html"));
    }
};

QTEST_GUILESS_MAIN(DemoSiteTest)
#include "DemoSiteTest.moc"
