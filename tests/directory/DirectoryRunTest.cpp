#include "DirectoryPhases.h"
#include "DirectoryTestSupport.h"
#include "GenerationRun.h"
#include "PageLinks.h"

#include <QTemporaryDir>
#include <QTest>

// Whole generation runs with the directory phases: what a user sees after two builds.
class DirectoryRunTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QStringList writeArticles(int first, int count)
    {
        QStringList files;
        for (int i = first; i < first + count; ++i) {
            const QString file = path(QStringLiteral("story-%1.txt").arg(i));
            writeBytes(file, "Description " + QByteArray::number(i) + "\nHeadline " + QByteArray::number(i) +
                                 "\nBody of article " + QByteArray::number(i) + ".\n");
            files.append(file);
        }
        return files;
    }

private slots:
    void twoBuildsMakeOneLinkedDirectory()
    {
        QVERIFY(m_dir.isValid());
        Project project;
        project.settings.HTMLTemplate = path(QStringLiteral("article.html"));
        writeBytes(project.settings.HTMLTemplate, "<title>%MAINHEADLINE%</title>\n%MAINBODY%\n");
        project.settings.ArticleTemplate = path(QStringLiteral("directory.html"));
        writeBytes(project.settings.ArticleTemplate, "<h1>%MAPNAME%</h1>\n%LISTOFARTICLES%\n");
        project.settings.TargetDirectory = path(QStringLiteral("site"));
        project.settings.NrArticles = 2;
        project.settings.chkLinkToAD = true;
        project.settings.chkUseADPN = false;
        project.settings.chkUseHD = true;
        project.settings.LinkToAD = path(QStringLiteral("index.html"));
        writeBytes(project.settings.LinkToAD,
                   "<body>\n<!-- %LISTOFDIRECTORIES% -->\n<!-- %ENDLISTOFDIRECTORIES% -->\n</body>\n");
        project.FilesListBox = writeArticles(1, 5);

        RecordingHost host;
        QCOMPARE(runGeneration(project, host, RunStart::Process, directoryPhases()), RunOutcome::Completed);
        const QString site = project.settings.TargetDirectory + u'/';
        QCOMPARE(project.ADPage, site + QStringLiteral("articles-3.html"));
        QCOMPARE(project.LatestPageName, QByteArray("story-5.html"));
        QStringList pages = {site + QStringLiteral("articles-1.html"), site + QStringLiteral("articles-2.html"),
                             site + QStringLiteral("articles-3.html")};
        QCOMPARE(readBytes(pages[2]), "<h1>Articles</h1>\r\n<p><a href=\"story-5.html\">Headline 5</a></p>" +
                                          PageLinksBlock(2, pages) + "<a name=\"QRLDP\"></a>\r\n");

        project.FilesListBox = writeArticles(6, 2);
        QCOMPARE(runGeneration(project, host, RunStart::Process, directoryPhases()), RunOutcome::Completed);
        pages.append(site + QStringLiteral("articles-4.html"));
        QCOMPARE(project.ADPage, site + QStringLiteral("articles-4.html"));
        QCOMPARE(project.continuation.LIndex, 4);
        QCOMPARE(project.continuation.HeadlineList, QByteArrayList({"Headline 7"}));
        QCOMPARE(readBytes(pages[0]), "<h1>Articles</h1>\r\n<p><a href=\"story-1.html\">Headline 1</a></p>\r\n"
                                      "<p><a href=\"story-2.html\">Headline 2</a></p>\r\n" +
                                          PageLinksBlock(0, pages) + "<a name=\"QRLDP\"></a>\r\n");
        QCOMPARE(readBytes(pages[2]), "<h1>Articles</h1>\r\n<p><a href=\"story-5.html\">Headline 5</a></p>\r\n"
                                      "<p><a href=\"story-6.html\">Headline 6</a></p>\r\n" +
                                          PageLinksBlock(2, pages) + "<a name=\"QRLDP\"></a>\r\n");
        QCOMPARE(readBytes(site + QStringLiteral("index.html")),
                 QByteArray("<body>\r\n<!-- %LISTOFDIRECTORIES% --><p><a href=\"articles-1.html\">Headline 1</a></p> "
                            "<p><a href=\"articles-2.html\">Headline 3</a></p> "
                            "<p><a href=\"articles-3.html\">Headline 5</a></p> "
                            "<p><a href=\"articles-4.html\">Headline 7</a></p><!-- %ENDLISTOFDIRECTORIES% -->\r\n"
                            "</body>\r\n"));
    }
};

QTEST_GUILESS_MAIN(DirectoryRunTest)
#include "DirectoryRunTest.moc"
