#include "DirectoryPages.h"

#include "DirectoryTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

class DirectoryPagesTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_out;

    Project newProject(const QByteArray& templateText = "[%MAPNAME%|%MAPDESCRIPTION%]%LISTOFARTICLES%[end]\n")
    {
        Project project;
        project.settings.ArticleTemplate = m_dir.filePath(QStringLiteral("directory-template.html"));
        writeBytes(project.settings.ArticleTemplate, templateText);
        project.settings.NrArticles = 2;
        return project;
    }

    QByteArray page(const QString& name) { return readBytes(m_out + u'/' + name); }

    static QByteArray entry(int n)
    {
        return "<p><a href=\"article-" + QByteArray::number(n) + ".html\">Headline " + QByteArray::number(n) +
               "</a></p>";
    }

    static constexpr const char* Anchor = "<a name=\"QRLDP\"></a>";

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_out = m_dir.filePath(QStringLiteral("site-") + QString::fromLatin1(QTest::currentTestFunction()) +
                               QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(m_out));
    }

    // Five articles two to a page, then a second build with two more continues on page 3.
    void continuesThePartlyFilledPage()
    {
        Project project = newProject();
        RunState state = startRun(project, m_out);
        recordArticles(project, state, 1, 5);
        RecordingHost host;
        QString error;
        QVERIFY2(BuildDirectoryPages(project, state, host, &error), qPrintable(error));

        QCOMPARE(page(QStringLiteral("articles-1.html")),
                 "[Articles|]" + entry(1) + "\r\n" + entry(2) + "\r\n" + Anchor + "[end]\r\n");
        QCOMPARE(page(QStringLiteral("articles-2.html")),
                 "[Articles|]" + entry(3) + "\r\n" + entry(4) + "\r\n" + Anchor + "[end]\r\n");
        QCOMPARE(page(QStringLiteral("articles-3.html")), "[Articles|]" + entry(5) + Anchor + "[end]\r\n");
        QCOMPARE(state.DirectoryPagePaths,
                 QStringList({m_out + QStringLiteral("/articles-1.html"), m_out + QStringLiteral("/articles-2.html"),
                              m_out + QStringLiteral("/articles-3.html")}));
        QCOMPARE(state.LastDirectoryPageName, QStringLiteral("articles-3.html"));
        QCOMPARE(host.statusTexts.last(), QStringLiteral("Saving article directory \"articles-3.html\"..."));
        QCOMPARE(project.continuation.LHeadline, QStringLiteral("Articles"));
        QCOMPARE(project.continuation.LIndex, 3);
        QCOMPARE(project.continuation.HeadlineList, QByteArrayList({"Headline 5"}));
        QCOMPARE(project.continuation.FileNameList, QByteArrayList({"article-5.html"}));
        QCOMPARE(project.continuation.DescriptionList, QByteArrayList({QByteArray()}));
        QCOMPARE(project.FirstHeadlines, QByteArrayList({"Headline 1", "Headline 3", "Headline 5"}));
        QCOMPARE(project.LatestPageName, QByteArray("article-5.html"));

        // The name setting changed meanwhile: the continued directory keeps its name.
        project.continuation.AddToLast = true;
        project.settings.ArticleDirectoryName = QStringLiteral("renamed");
        project.LatestPageName.clear();
        state = startRun(project, m_out);
        recordArticles(project, state, 6, 2);
        QVERIFY2(BuildDirectoryPages(project, state, host, &error), qPrintable(error));

        QCOMPARE(page(QStringLiteral("articles-3.html")),
                 "[Articles|]" + entry(5) + "\r\n" + entry(6) + "\r\n" + Anchor + "[end]\r\n");
        QCOMPARE(page(QStringLiteral("articles-4.html")), "[Articles|]" + entry(7) + Anchor + "[end]\r\n");
        QCOMPARE(state.DirectoryPagePaths.size(), 2);
        QCOMPARE(project.continuation.LIndex, 4);
        QCOMPARE(project.continuation.FileNameList, QByteArrayList({"article-7.html"}));
        QCOMPARE(project.FirstHeadlines, QByteArrayList({"Headline 5", "Headline 7"}));
        QCOMPARE(project.LatestPageName, QByteArray("article-7.html"));
    }

    // A last page that is exactly full is never written again with fewer entries: the next build
    // starts on the page after it, and every entry links its own article.
    void exactlyFullLastPageMovesOnToANewPage()
    {
        Project project = newProject();
        RunState state = startRun(project, m_out);
        recordArticles(project, state, 1, 4);
        RecordingHost host;
        QString error;
        QVERIFY2(BuildDirectoryPages(project, state, host, &error), qPrintable(error));
        QCOMPARE(project.continuation.LHeadline, QStringLiteral("Articles"));
        QCOMPARE(project.continuation.LIndex, 3);
        QVERIFY(project.continuation.HeadlineList.isEmpty());
        QVERIFY(project.continuation.FileNameList.isEmpty());
        QVERIFY(project.continuation.DescriptionList.isEmpty());
        QCOMPARE(project.LatestPageName, QByteArray("article-4.html"));
        const QByteArray fullPage = page(QStringLiteral("articles-2.html"));

        project.continuation.AddToLast = true;
        state = startRun(project, m_out);
        recordArticles(project, state, 5, 1);
        QVERIFY2(BuildDirectoryPages(project, state, host, &error), qPrintable(error));
        QCOMPARE(state.DirectoryPagePaths, QStringList({m_out + QStringLiteral("/articles-3.html")}));
        QCOMPARE(page(QStringLiteral("articles-2.html")), fullPage);
        QCOMPARE(page(QStringLiteral("articles-3.html")), "[Articles|]" + entry(5) + Anchor + "[end]\r\n");
    }

    void namesAndNumbers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("startIndex");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("shownName");
        QTest::newRow("empty") << QString() << 1 << QStringLiteral("articles-1.html") << QByteArray("Articles");
        QTest::newRow("title case") << QStringLiteral("my best articles") << 1
                                    << QStringLiteral("my-best-articles-1.html") << QByteArray("My Best Articles");
        QTest::newRow("capitals") << QStringLiteral("iPhone tips") << 1 << QStringLiteral("iphone-tips-1.html")
                                  << QByteArray("IPhone Tips");
        QTest::newRow("start at 0") << QString() << 0 << QStringLiteral("articles-0.html") << QByteArray("Articles");
        QTest::newRow("untrimmed") << QStringLiteral(" tips") << 1 << QStringLiteral("-tips-1.html")
                                   << QByteArray(" Tips");
    }

    void namesAndNumbers()
    {
        QFETCH(QString, name);
        QFETCH(int, startIndex);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, shownName);
        Project project = newProject();
        project.settings.ArticleDirectoryName = name;
        project.settings.StartIndex = startIndex;
        RunState state = startRun(project, m_out);
        recordArticles(project, state, 1, 1);
        RecordingHost host;
        QString error;
        QVERIFY2(BuildDirectoryPages(project, state, host, &error), qPrintable(error));
        QCOMPARE(state.LastDirectoryPageName, fileName);
        QVERIFY(page(fileName).startsWith(QByteArray('[' + shownName + '|')));
        QCOMPARE(project.continuation.LHeadline, QString::fromUtf8(shownName));
        QCOMPARE(project.continuation.LIndex, startIndex);
    }

    // Descriptions only when asked for and present; tokens of the description are replaced, text of
    // the articles is put in as it stands.
    void entriesAndTokens()
    {
        Project project = newProject("%MAPDESCRIPTION%|%LISTOFARTICLES%|%LISTOFARTICLES%");
        project.settings.NrArticles = 5;
        project.settings.chkIncludeDescription = true;
        project.settings.MetaDescription = QStringLiteral("About %MAPNAME%");
        RunState state = startRun(project, m_out);
        recordArticles(project, state, 1, 2, true);
        project.continuation.DescriptionList[1].clear();
        project.continuation.HeadlineList[1] = "<b>%MAPNAME%</b>";
        RecordingHost host;
        QString error;
        QVERIFY2(BuildDirectoryPages(project, state, host, &error), qPrintable(error));
        const QByteArray list = "<p><a href=\"article-1.html\">Headline 1</a><br>Description 1</p>"
                                "<p><a href=\"article-2.html\"><b>%MAPNAME%</b></a></p>" +
                                QByteArray(Anchor);
        QCOMPARE(page(QStringLiteral("articles-1.html")), "About Articles|" + list + '|' + list + "\r\n");
    }

    void nothingToListStillWritesAPage()
    {
        Project project = newProject();
        RunState state = startRun(project, m_out);
        RecordingHost host;
        QString error;
        QVERIFY2(BuildDirectoryPages(project, state, host, &error), qPrintable(error));
        QCOMPARE(page(QStringLiteral("articles-1.html")), "[Articles|]" + QByteArray(Anchor) + "[end]\r\n");
        QCOMPARE(project.FirstHeadlines, QByteArrayList({QByteArray()}));
        QVERIFY(project.LatestPageName.isEmpty());
    }

    void templateWithoutListGetsNoAnchor()
    {
        Project project = newProject("<html>\r<body>%MAPNAME%</body>\n</html>");
        RunState state = startRun(project, m_out);
        recordArticles(project, state, 1, 1);
        RecordingHost host;
        QString error;
        QVERIFY2(BuildDirectoryPages(project, state, host, &error), qPrintable(error));
        QCOMPARE(page(QStringLiteral("articles-1.html")), QByteArray("<html>\r\n<body>Articles</body>\r\n</html>\r\n"));
    }

    // The page keeps the template's form: UTF-16 with a byte-order mark, or 8-bit.
    void utf16TemplateGivesUtf16Pages()
    {
        Project project = newProject();
        writeBytes(project.settings.ArticleTemplate, utf16le(QStringLiteral("Caf\u00e9 %MAPNAME%\n%LISTOFARTICLES%")));
        RunState state = startRun(project, m_out);
        recordArticles(project, state, 1, 1);
        RecordingHost host;
        QString error;
        QVERIFY2(BuildDirectoryPages(project, state, host, &error), qPrintable(error));
        const QString expected = QStringLiteral("Caf\u00e9 Articles\r\n") + QString::fromLatin1(entry(1)) +
                                 QString::fromLatin1(Anchor) + QStringLiteral("\r\n");
        QCOMPARE(page(QStringLiteral("articles-1.html")), utf16le(expected));
    }

    // Scheduling only: nothing is written, yet everything else advances as if it had been.
    void scheduleOnlyWritesNothing()
    {
        Project project = newProject();
        RunState state = startRun(project, m_out);
        state.ScheduleOnly = true;
        recordArticles(project, state, 1, 3);
        RecordingHost host;
        QString error;
        QVERIFY2(BuildDirectoryPages(project, state, host, &error), qPrintable(error));
        QVERIFY(QDir(m_out).isEmpty());
        QCOMPARE(state.DirectoryPagePaths.size(), 2);
        QCOMPARE(project.continuation.LIndex, 2);
        QCOMPARE(project.continuation.FileNameList, QByteArrayList({"article-3.html"}));
        QCOMPARE(project.LatestPageName, QByteArray("article-3.html"));
    }

    void errorsNameTheFile()
    {
        Project project = newProject();
        RunState state = startRun(project, m_out + QStringLiteral("/missing-folder"));
        recordArticles(project, state, 1, 3);
        RecordingHost host;
        QString error;
        QVERIFY(!BuildDirectoryPages(project, state, host, &error));
        QVERIFY2(error.contains(QStringLiteral("articles-1.html")), qPrintable(error));

        project.settings.ArticleTemplate = m_dir.filePath(QStringLiteral("no-such-template.html"));
        state = startRun(project, m_out);
        QVERIFY(!BuildDirectoryPages(project, state, host, &error));
        QVERIFY2(error.contains(QStringLiteral("no-such-template.html")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(DirectoryPagesTest)
#include "DirectoryPagesTest.moc"
