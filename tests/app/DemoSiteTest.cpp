// The demo project, built as scripts/run-demo.sh builds it: its site carries a sitemap the schema
// accepts and a feed a feed reader reads, newest article first; its pages are valid HTML with a
// canonical link, Open Graph data and a date that stays what it was when the page was first made.

#include "ProgramRun.h"
#include "SiteFileChecks.h"
#include "TestFiles.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {

ProgramRun buildDemo(const QString& projectPath)
{
    return runQuorvel(
        {QStringLiteral("build"), projectPath, QStringLiteral("--yes"), QStringLiteral("--overwrite=all")});
}

} // namespace

class DemoSiteTest : public QObject
{
    Q_OBJECT

private slots:
    void demoSiteHasValidSitemapAndFeed()
    {
        QString why;
        if (!xmllintAvailable(&why) || !feedparserAvailable(&why)) {
            QSKIP(qPrintable(why));
        }
        QTemporaryDir dir;
        const QString demo = QStringLiteral(QUORVEL_SOURCE_DIR "/examples/demo");
        const QString site = dir.filePath(QStringLiteral("demo-site"));
        QByteArray project = readFile(demo + QStringLiteral("/demo.prj.in"));
        project.replace("@DEMO_DIR@", demo.toLocal8Bit()).replace("@SITE_DIR@", site.toLocal8Bit());
        const QString projectPath = dir.filePath(QStringLiteral("demo.prj"));
        writeFile(projectPath, project);

        const ProgramRun run = runQuorvel(
            {QStringLiteral("build"), projectPath, QStringLiteral("--yes"), QStringLiteral("--overwrite=all")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.outputText() + run.errorText()));

        const QString sitemap = site + QStringLiteral("/sitemap.xml");
        QCOMPARE(xmllintProblems(sitemap, QStringLiteral(QUORVEL_SOURCE_DIR "/tests/directory/fixtures/sitemap.xsd")),
                 QString());
        QVERIFY(readFile(sitemap).contains("<loc>https://garden.example.org/notes/index.html</loc>"));

        const QString feedPath = site + QStringLiteral("/feed.xml");
        QCOMPARE(xmllintProblems(feedPath), QString());
        const QJsonObject feed = parseFeed(feedPath);
        QVERIFY(!feed.value(QStringLiteral("bozo")).toBool());
        const QJsonArray entries = feed.value(QStringLiteral("entries")).toArray();
        QCOMPARE(entries.size(), 12);
        QCOMPARE(entries.first().toObject().value(QStringLiteral("link")).toString(),
                 QStringLiteral("https://garden.example.org/notes/winter-care-for-pots.html"));
    }

    void demoPagesAreValidAndNameTheirOwnAddress()
    {
        QString why;
        if (!tidyAvailable(&why)) {
            QSKIP(qPrintable(why));
        }
        QTemporaryDir dir;
        const QString site = dir.filePath(QStringLiteral("site"));
        const QString projectPath = copyDemoProject(dir.filePath(QStringLiteral("demo")), site);
        const ProgramRun run = buildDemo(projectPath);
        QVERIFY2(run.exitCode == 0, qPrintable(run.outputText() + run.errorText()));

        const QStringList pages = QDir(site).entryList({QStringLiteral("*.html")}, QDir::Files);
        QVERIFY(pages.size() > 12); // the articles, the directory pages, the linked page
        for (const QString& name : pages) {
            QCOMPARE(tidyProblems(site + u'/' + name), QString());
        }
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QJsonObject head = parsePageHead(site + QStringLiteral("/saving-seeds.html"));
        const QString address = QStringLiteral("https://garden.example.org/notes/saving-seeds.html");
        QCOMPARE(head.value(QStringLiteral("canonical")).toString(), address);
        const QJsonObject og = head.value(QStringLiteral("og")).toObject();
        QCOMPARE(og.value(QStringLiteral("og:url")).toString(), address);
        QCOMPARE(og.value(QStringLiteral("og:title")).toString(), QStringLiteral("Saving seeds"));
        QCOMPARE(og.value(QStringLiteral("article:published_time")).toString(), today);
        QCOMPARE(head.value(QStringLiteral("time")).toString(), today);

        // A quote in the description and the headline's italics stay text inside the attributes.
        const QString article = dir.filePath(QStringLiteral("demo/articles/saving-seeds.txt"));
        QByteArray text = readFile(article);
        text.replace("Free plants for next year", "\"Free\" plants for next year");
        writeFile(article, text);
        // The page was first published on another day: rebuilt for the edit, it keeps that date.
        const QString page = site + QStringLiteral("/saving-seeds.html");
        QByteArray written = readFile(page);
        written.replace(today.toLatin1(), "2020-02-03");
        writeFile(page, written);
        QVERIFY(buildDemo(projectPath).exitCode == 0);
        QCOMPARE(tidyProblems(page), QString());
        const QJsonObject edited = parsePageHead(page);
        QCOMPARE(edited.value(QStringLiteral("description")).toString(),
                 QStringLiteral("\"Free\" plants for next year from this year's best."));
        QCOMPARE(edited.value(QStringLiteral("og")).toObject().value(QStringLiteral("og:title")).toString(),
                 QStringLiteral("Saving seeds"));
        QCOMPARE(edited.value(QStringLiteral("time")).toString(), QStringLiteral("2020-02-03"));
        QVERIFY(readFile(page).contains("<time datetime=\"2020-02-03\">2020-02-03</time>"));
    }
};

QTEST_GUILESS_MAIN(DemoSiteTest)
#include "DemoSiteTest.moc"
