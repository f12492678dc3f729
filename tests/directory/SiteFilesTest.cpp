// The sitemap, the feed and robots.txt of whole builds, read back by real parsers: xmllint with the
// sitemaps.org schemas, and feedparser as a feed reader sees the feed.

#include "AtomFeed.h"
#include "CodePage.h"
#include "DirectoryTestSupport.h"
#include "SiteFileChecks.h"
#include "Sitemap.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QXmlStreamReader>

namespace {

const QString Site = QStringLiteral("https://example.org/notes/");

QString schema(const char* name)
{
    return QStringLiteral(QUORVEL_TEST_DATA "/fixtures/") + QString::fromLatin1(name);
}

// The <loc> values of a sitemap file, in order.
QStringList locations(const QString& path)
{
    QXmlStreamReader xml(readFile(path));
    QStringList found;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("loc")) {
            found.append(xml.readElementText());
        }
    }
    return found;
}

QStringList addresses(const QStringList& names)
{
    QStringList result;
    for (const QString& name : names) {
        result.append(Site + name);
    }
    return result;
}

QStringList entryValues(const QJsonObject& feed, const char* key)
{
    QStringList values;
    for (const QJsonValue& entry : feed.value(QStringLiteral("entries")).toArray()) {
        values.append(entry.toObject().value(QLatin1String(key)).toString());
    }
    return values;
}

QStringList warnings(const RecordingHost& host)
{
    QStringList texts;
    for (const RecordingHost::Message& message : host.messages) {
        if (message.title == QStringLiteral("Warning")) {
            texts.append(message.text);
        }
    }
    return texts;
}

} // namespace

class SiteFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        qunsetenv("QUORVEL_CODEPAGE");
        CodePage::reset();
    }

    void cleanupTestCase()
    {
        qunsetenv("QUORVEL_CODEPAGE");
        CodePage::reset();
    }

    // A build, then a continuation build with new articles only: the sitemap still lists the pages of
    // the first build, with the directory pages and the linked page, and the schema accepts it.
    void sitemapListsEveryPageOfTheSite()
    {
        QString why;
        if (!xmllintAvailable(&why)) {
            QSKIP(qPrintable(why));
        }
        DirectorySite site("<h1>%MAPNAME%</h1>\n%LISTOFARTICLES%\n");
        Project& project = site.project;
        project.settings.SiteAddress = QStringLiteral("https://example.org/notes");
        project.settings.NrArticles = 2;
        project.settings.chkLinkToAD = true;
        project.settings.LinkToAD = site.path(QStringLiteral("index.html"));
        writeFile(project.settings.LinkToAD, "<body>\n<!-- %LISTOFDIRECTORIES% -->\n<!-- %ENDLISTOFDIRECTORIES% -->\n");
        QCOMPARE(site.build(1, 3).outcome, RunOutcome::Completed);
        const RunResult second = site.build(4, 2);
        QCOMPARE(second.outcome, RunOutcome::Completed);
        QCOMPARE(warnings(site.host), QStringList());

        const QString sitemap = site.page(QStringLiteral("sitemap.xml"));
        QCOMPARE(xmllintProblems(sitemap, schema("sitemap.xsd")), QString());
        QCOMPARE(locations(sitemap),
                 addresses({"index.html", "articles-1.html", "articles-2.html", "articles-3.html", "article-4.html",
                            "article-5.html", "article-1.html", "article-2.html", "article-3.html"}));
        QCOMPARE(second.state.SiteFilePaths, (QStringList{sitemap, site.page(QStringLiteral("feed.xml"))}));

        // lastmod is the page file's time.
        const QByteArray text = readFile(sitemap);
        const QString article1Time =
            QFileInfo(site.page(QStringLiteral("article-1.html"))).lastModified().toUTC().toString(Qt::ISODate);
        QVERIFY2(text.contains(("<loc>" + Site + "article-1.html</loc>\n        <lastmod>" + article1Time).toUtf8()),
                 text.constData());
        // robots.txt is read at the root of a host only.
        QVERIFY(!QFileInfo::exists(site.page(QStringLiteral("robots.txt"))));
    }

    // Over 50,000 addresses the protocol wants numbered sitemaps and an index of them.
    void moreThanFiftyThousandPagesMakeASitemapIndex()
    {
        QString why;
        if (!xmllintAvailable(&why)) {
            QSKIP(qPrintable(why));
        }
        QTemporaryDir folder;
        QList<SitemapPage> pages;
        const QDateTime time = QDateTime::fromString(QStringLiteral("2026-01-02T03:04:05Z"), Qt::ISODate);
        for (int n = 1; n <= MaxSitemapAddresses + 1; ++n) {
            pages.append({QStringLiteral("article-%1.html").arg(n), time});
        }
        QStringList written;
        QString error;
        QVERIFY2(WriteSitemap(folder.path(), Site, pages, &written, &error), qPrintable(error));
        const QString index = folder.filePath(QStringLiteral("sitemap.xml"));
        const QString first = folder.filePath(QStringLiteral("sitemap-1.xml"));
        const QString second = folder.filePath(QStringLiteral("sitemap-2.xml"));
        QCOMPARE(written, (QStringList{index, first, second}));
        QCOMPARE(xmllintProblems(index, schema("siteindex.xsd")), QString());
        QCOMPARE(xmllintProblems(first, schema("sitemap.xsd")), QString());
        QCOMPARE(xmllintProblems(second, schema("sitemap.xsd")), QString());
        QCOMPARE(locations(index), addresses({"sitemap-1.xml", "sitemap-2.xml"}));
        QCOMPARE(locations(first).size(), MaxSitemapAddresses);
        QCOMPARE(locations(second), addresses({QStringLiteral("article-%1.html").arg(MaxSitemapAddresses + 1)}));

        // The next build finds every page again through the index.
        const QStringList listed = ReadSitemapPages(folder.path(), Site);
        QCOMPARE(listed.size(), pages.size());
        QCOMPARE(listed.last(), pages.last().fileName);

        // The site shrinks below the limit: the numbered sitemaps the index listed go, and are named for
        // the server; a file of that form the index did not list is the user's and stays.
        const QString users = folder.filePath(QStringLiteral("sitemap-9.xml"));
        writeFile(users, "<urlset/>");
        pages.resize(2);
        written.clear();
        QStringList removed;
        QVERIFY2(WriteSitemap(folder.path(), Site, pages, &written, &error, &removed), qPrintable(error));
        QCOMPARE(written, QStringList{index});
        QCOMPARE(removed, (QStringList{"sitemap-1.xml", "sitemap-2.xml"}));
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(!QFileInfo::exists(second));
        QVERIFY(QFileInfo::exists(users));
        QCOMPARE(locations(index), addresses({"article-1.html", "article-2.html"}));
    }

    void feedShowsNewestArticlesEscaped_data()
    {
        QTest::addColumn<QByteArray>("codePage");
        QTest::newRow("UTF-8") << QByteArray("UTF-8");
        QTest::newRow("windows-1252") << QByteArray("windows-1252");
    }

    // The newest articles first, at most FeedEntries of them, with markup characters, quotes and
    // accented letters as the article has them, whatever code page the pages are in.
    void feedShowsNewestArticlesEscaped()
    {
        QFETCH(QByteArray, codePage);
        QString why;
        if (!xmllintAvailable(&why) || !feedparserAvailable(&why)) {
            QSKIP(qPrintable(why));
        }
        qputenv("QUORVEL_CODEPAGE", codePage);
        CodePage::reset();
        DirectorySite site("%LISTOFARTICLES%\n");
        Project& project = site.project;
        project.settings.SiteAddress = Site;
        project.settings.FeedEntries = 3;
        project.settings.ArticleDirectoryName = QStringLiteral("Café <Notes> & more");
        const QString special = QStringLiteral("Fish & Chips <b>\"quoted\"</b> 'café' – naïve");
        project.FilesListBox.clear();
        for (int n = 1; n <= 5; ++n) {
            const QByteArray headline = n == 4 ? CodePage::encode(special) : "Headline " + QByteArray::number(n);
            project.FilesListBox.append(
                site.writeArticle(n, headline, CodePage::encode(QStringLiteral("Ünïcode & <%1>").arg(n))));
        }
        QCOMPARE(site.buildListed().outcome, RunOutcome::Completed);

        const QString feedPath = site.page(QStringLiteral("feed.xml"));
        QCOMPARE(xmllintProblems(feedPath), QString());
        const QJsonObject feed = parseFeed(feedPath);
        QVERIFY2(!feed.value(QStringLiteral("bozo")).toBool(),
                 qPrintable(feed.value(QStringLiteral("bozo_exception")).toString()));
        QCOMPARE(feed.value(QStringLiteral("version")).toString(), QStringLiteral("atom10"));
        QCOMPARE(feed.value(QStringLiteral("title")).toString(), QStringLiteral("Café <Notes> & more"));
        QCOMPARE(entryValues(feed, "title"),
                 (QStringList{QStringLiteral("Headline 5"), special, QStringLiteral("Headline 3")}));
        QCOMPARE(entryValues(feed, "link"), addresses({"article-5.html", "article-4.html", "article-3.html"}));
        QCOMPARE(entryValues(feed, "summary").at(1), QStringLiteral("Ünïcode & <4>"));
        const QString pageTime =
            QFileInfo(site.page(QStringLiteral("article-5.html"))).lastModified().toUTC().toString(Qt::ISODate);
        QCOMPARE(entryValues(feed, "published").first(), pageTime);
    }

    // An entry keeps the time it was first published in while it stays in the feed; a new article
    // goes on top.
    void feedKeepsFirstPublicationTimes()
    {
        DirectorySite site("%LISTOFARTICLES%\n");
        site.project.settings.SiteAddress = Site;
        QCOMPARE(site.build(1, 2).outcome, RunOutcome::Completed);
        const QString feedPath = site.page(QStringLiteral("feed.xml"));
        // Stand in for an earlier day: every time in the feed moved back.
        const QString old = QStringLiteral("2020-01-02T03:04:05Z");
        QList<FeedEntry> entries;
        QString error;
        QVERIFY2(ReadFeedEntries(feedPath, &entries, &error), qPrintable(error));
        QCOMPARE(entries.size(), 2);
        for (FeedEntry& entry : entries) {
            entry.published = QDateTime::fromString(old, Qt::ISODate);
        }
        writeFile(feedPath,
                  AtomFeedDocument({QStringLiteral("t"), {}, Site + QStringLiteral("feed.xml"), Site}, entries));

        site.project.FilesListBox.append(site.writeArticle(3, "Headline 3", "Description 3"));
        QCOMPARE(site.buildListed().outcome, RunOutcome::Completed);
        QVERIFY2(ReadFeedEntries(feedPath, &entries, &error), qPrintable(error));
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].link, Site + QStringLiteral("article-3.html"));
        QVERIFY(entries[0].published > QDateTime::fromString(old, Qt::ISODate));
        QCOMPARE(entries[1].link, Site + QStringLiteral("article-2.html"));
        QCOMPARE(entries[1].published, QDateTime::fromString(old, Qt::ISODate));
        QCOMPARE(entries[2].published, QDateTime::fromString(old, Qt::ISODate));
    }

    void robotsTxtOnlyWhereCrawlersReadItAndNeverOverTheUsersOwn_data()
    {
        QTest::addColumn<QString>("siteAddress");
        QTest::addColumn<QByteArray>("usersOwn"); // robots.txt before the build; empty: none
        QTest::addColumn<QByteArray>("expected"); // after the build; empty: none

        const QByteArray ours = "# Written by Quorvel with the sitemap.\nSitemap: https://example.org/sitemap.xml\n";
        QTest::newRow("root, none there") << QStringLiteral("https://example.org") << QByteArray() << ours;
        QTest::newRow("root, ours from an earlier build")
            << QStringLiteral("https://example.org/") << QByteArray("# Written by Quorvel with the sitemap.\nold\n")
            << ours;
        QTest::newRow("root, the user's own")
            << QStringLiteral("https://example.org/") << QByteArray("User-agent: *\nDisallow:\n")
            << QByteArray("User-agent: *\nDisallow:\n");
        QTest::newRow("a folder of the host")
            << QStringLiteral("https://example.org/notes/") << QByteArray() << QByteArray();
    }

    void robotsTxtOnlyWhereCrawlersReadItAndNeverOverTheUsersOwn()
    {
        QFETCH(QString, siteAddress);
        QFETCH(QByteArray, usersOwn);
        QFETCH(QByteArray, expected);
        DirectorySite site("%LISTOFARTICLES%\n");
        site.project.settings.SiteAddress = siteAddress;
        const QString robots = site.page(QStringLiteral("robots.txt"));
        if (!usersOwn.isEmpty()) {
            writeFile(robots, usersOwn);
        }
        const RunResult result = site.build(1, 1);
        QCOMPARE(result.outcome, RunOutcome::Completed);
        QCOMPARE(readFile(robots), expected);
        QCOMPARE(result.state.SiteFilePaths.contains(robots), expected.startsWith("# Written by Quorvel"));
    }

    void withoutAUsableSiteAddressNothingIsWritten_data()
    {
        QTest::addColumn<QString>("siteAddress");
        QTest::addColumn<QString>("warning"); // how the warning shows the address; empty: no warning
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blank") << QStringLiteral("   ") << QString();
        QTest::newRow("no scheme") << QStringLiteral("example.org/notes/") << QStringLiteral("\"example.org/notes/\"");
        QTest::newRow("ftp") << QStringLiteral("ftp://example.org/") << QStringLiteral("\"ftp://example.org/\"");
        QTest::newRow("no host") << QStringLiteral(" https:///notes/") << QStringLiteral("\"https:///notes/\"");
        // A password would be published in every link; the warning does not repeat it.
        QTest::newRow("with a password") << QStringLiteral("https://me:secret@example.org/")
                                         << QStringLiteral("\"https://me@example.org/\"");
    }

    // Existing projects have no site address and build exactly as before; a wrong one is told about
    // and the pages are built all the same.
    void withoutAUsableSiteAddressNothingIsWritten()
    {
        QFETCH(QString, siteAddress);
        QFETCH(QString, warning);
        DirectorySite site("%LISTOFARTICLES%\n");
        site.project.settings.SiteAddress = siteAddress;
        const RunResult result = site.build(1, 2);
        QCOMPARE(result.outcome, RunOutcome::Completed);
        QCOMPARE(result.state.SiteFilePaths, QStringList());
        QCOMPARE(fileNames(site.out), (QSet<QString>{QStringLiteral("article-1.html"), QStringLiteral("article-2.html"),
                                                     QStringLiteral("articles-1.html")}));
        const QStringList told = warnings(site.host);
        QCOMPARE(told.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty()) {
            QVERIFY2(told.first().contains(warning), qPrintable(told.first()));
        }
    }

    // A feed that cannot be read is replaced after a warning; the pages and the sitemap are made.
    void damagedFeedIsWrittenAnew()
    {
        DirectorySite site("%LISTOFARTICLES%\n");
        site.project.settings.SiteAddress = Site;
        const QString feedPath = site.page(QStringLiteral("feed.xml"));
        writeFile(feedPath, "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>cut off");
        QCOMPARE(site.build(1, 1).outcome, RunOutcome::Completed);
        const QStringList told = warnings(site.host);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(feedPath), qPrintable(told.first()));
        QList<FeedEntry> entries;
        QString error;
        QVERIFY2(ReadFeedEntries(feedPath, &entries, &error), qPrintable(error));
        QCOMPARE(entries.size(), 1);
    }
};

QTEST_GUILESS_MAIN(SiteFilesTest)
#include "SiteFilesTest.moc"
