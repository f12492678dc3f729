#include "ArticlePageRecord.h"

#include "GenerationRun.h"
#include "RecordingHost.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

// A build that takes articles from the record must leave exactly what a build that reads every
// article leaves. Each row builds two copies of one site side by side: the first with the record,
// the second with the record off. After the first copy's build has taken every article from the
// record, the row changes both copies the same way and builds them once more; the pages, the
// messages and what the project keeps must then agree, whatever the change was.

namespace {

// The tests cannot wait the two seconds a file needs to settle: files settle after kSettleMs here,
// and the test waits kWaitMs after every change. A settle time no file ever reaches turns the
// record off.
constexpr qint64 kSettleMs = 40;
constexpr unsigned long kWaitMs = 80;
constexpr qint64 kRecordOff = qint64(1) << 60;

enum class Change
{
    Nothing,
    ArticleEditedSameSize,
    ArticleReplacedByRename,
    ArticleTooShort,
    ArticlesReordered,
    TemplateEdited,
    SettingChanged,
    PrefixMoved,
    PageEditedSameSize,
    PageRemoved,
    PageGotSecondName,
    PageMadeALink,
    OutputEmptied,
    RecordDamaged,
    RecordTextEdited,
    ArticlesAcrossTheRing,
};

struct Site
{
    QString root;
    Project project;
    int prefix = 0;
    bool saves = false; // the counter goes on growing from build to build, as when the project is saved

    QString path(const QString& name) const { return root + u'/' + name; }

    void setUp(const QString& folder, bool twoArticlesOnePage, int articles = 3)
    {
        root = folder;
        QVERIFY(QDir().mkpath(root));
        project = Project{};
        writeFile(path(QStringLiteral("article.tpl")), "<title>%MAINHEADLINE%</title>\n%MAINBODY%\n");
        project.settings.HTMLTemplate = path(QStringLiteral("article.tpl"));
        project.settings.TargetDirectory = path(QStringLiteral("out"));
        for (int i = 1; i <= articles; ++i) {
            const QString name = QStringLiteral("a%1.txt").arg(i);
            writeFile(path(name), "Desc " + QByteArray::number(i) + "\nHead " + QByteArray::number(i) + "\nBody " +
                                      QByteArray::number(i) + "\nMore\n");
            project.FilesListBox.append(path(name));
        }
        if (twoArticlesOnePage) {
            // Another folder, the same file name: both articles make "a1.html", the later one wins.
            writeFile(path(QStringLiteral("other/a1.txt")), "Other desc\nOther head\nOther body\n");
            project.FilesListBox.append(path(QStringLiteral("other/a1.txt")));
        }
    }

    RunResult build(RecordingHost& host)
    {
        if (!saves) {
            project.settings.Prefix = prefix; // as a build that does not save the project
        }
        return runGenerationWithState(project, host, RunStart::Process, {});
    }

    void change(Change what, const QString& recordFolder)
    {
        switch (what) {
        case Change::Nothing:
            break;
        case Change::ArticleEditedSameSize:
            writeFile(path(QStringLiteral("a2.txt")), "Desc 2\nHead 2\nBody X\nMore\n");
            break;
        case Change::ArticleReplacedByRename:
            writeFile(path(QStringLiteral("new.txt")), "Desc 9\nHead 9\nBody 9\nMore\n");
            QVERIFY(QFile::remove(path(QStringLiteral("a2.txt"))));
            QVERIFY(QFile::rename(path(QStringLiteral("new.txt")), path(QStringLiteral("a2.txt"))));
            break;
        case Change::ArticleTooShort:
            writeFile(path(QStringLiteral("a2.txt")), "Only a description\n");
            break;
        case Change::ArticlesReordered:
            project.FilesListBox.move(0, 2);
            break;
        case Change::TemplateEdited:
            writeFile(path(QStringLiteral("article.tpl")), "<title>%MAINHEADLINE%</title>\n<b>%MAINBODY%</b>\n");
            break;
        case Change::SettingChanged:
            project.settings.chkHItalic = true;
            break;
        case Change::PrefixMoved:
            prefix = 7;
            break;
        case Change::PageEditedSameSize: {
            QByteArray page = readFile(path(QStringLiteral("out/a2.html")));
            page.replace("Body", "BODY");
            writeFile(path(QStringLiteral("out/a2.html")), page);
            break;
        }
        case Change::PageRemoved:
            QVERIFY(QFile::remove(path(QStringLiteral("out/a2.html"))));
            break;
        case Change::PageGotSecondName:
            // The same file under another name as well (a hard link).
#ifndef Q_OS_WIN
            QCOMPARE(::link(QFile::encodeName(path(QStringLiteral("out/a2.html"))).constData(),
                            QFile::encodeName(path(QStringLiteral("kept.html"))).constData()),
                     0);
#endif
            break;
        case Change::PageMadeALink:
            // A write to the link's target would change the page without changing the link.
            QVERIFY(QFile::rename(path(QStringLiteral("out/a2.html")), path(QStringLiteral("kept.html"))));
            QVERIFY(QFile::link(path(QStringLiteral("kept.html")), path(QStringLiteral("out/a2.html"))));
            break;
        case Change::OutputEmptied:
            QVERIFY(QDir(path(QStringLiteral("out"))).removeRecursively());
            break;
        case Change::RecordDamaged:
            for (const QString& name : QDir(recordFolder).entryList(QDir::Files)) {
                QByteArray record = readFile(recordFolder + u'/' + name);
                record.chop(5);
                writeFile(recordFolder + u'/' + name, record);
            }
            break;
        case Change::ArticlesAcrossTheRing:
            // One past the read-ahead ring (128 places), one past two rings, and the last: the worker
            // starts late, its ring wraps, and the run ends on an article made in full.
            for (const int i : {129, 257, int(project.FilesListBox.size())}) {
                const QString article = path(QStringLiteral("a%1.txt").arg(i));
                writeFile(article, readFile(article).replace("Body", "BODY"));
            }
            break;
        case Change::RecordTextEdited:
            // The same length, so that only the entry's check can tell.
            for (const QString& name : QDir(recordFolder).entryList(QDir::Files)) {
                QByteArray record = readFile(recordFolder + u'/' + name);
                record.replace("Head 2", "HACK 2");
                writeFile(recordFolder + u'/' + name, record);
            }
            break;
        }
    }
};

// Every file of a folder with its bytes.
QMap<QString, QByteArray> folderContent(const QString& folder)
{
    QMap<QString, QByteArray> content;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        content.insert(name, readFile(folder + u'/' + name));
    }
    return content;
}

QStringList fileNamesOf(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths) {
        names.append(QFileInfo(path).fileName());
    }
    return names;
}

void buildWithRecord(Site& site, RecordingHost& host, RunResult* result)
{
    ArticlePageRecord::setSettleMsForTests(kSettleMs);
    *result = site.build(host);
}

void buildWithoutRecord(Site& site, RecordingHost& host, RunResult* result)
{
    ArticlePageRecord::setSettleMsForTests(kRecordOff);
    *result = site.build(host);
}

} // namespace

class ArticlePageRecordTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home; // the data folder, where the records are kept

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qputenv("QUORVEL_HOME", QFile::encodeName(home.path()));
    }
    void cleanup() { ArticlePageRecord::setSettleMsForTests(0); }
    void sameAsReadingEveryArticle_data();
    void sameAsReadingEveryArticle();
};

void ArticlePageRecordTest::sameAsReadingEveryArticle_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("twoArticlesOnePage");
    QTest::addColumn<int>("fromRecordAfter"); // articles the last build takes from the record
    QTest::newRow("nothing changed") << Change::Nothing << false << 3;
    QTest::newRow("nothing changed, project saved") << Change::Nothing << false << 3;
    QTest::newRow("article edited, same size") << Change::ArticleEditedSameSize << false << 2;
    QTest::newRow("article replaced by a rename") << Change::ArticleReplacedByRename << false << 2;
    QTest::newRow("article too short now") << Change::ArticleTooShort << false << 2;
    QTest::newRow("articles reordered") << Change::ArticlesReordered << false << 3;
    QTest::newRow("template edited") << Change::TemplateEdited << false << 0;
    QTest::newRow("setting changed") << Change::SettingChanged << false << 0;
    QTest::newRow("prefix counter moved") << Change::PrefixMoved << false << 0;
    QTest::newRow("page edited by hand, same size") << Change::PageEditedSameSize << false << 2;
    QTest::newRow("page removed") << Change::PageRemoved << false << 2;
    QTest::newRow("page got a second name") << Change::PageGotSecondName << false << 2;
    QTest::newRow("page made a link") << Change::PageMadeALink << false << 2;
    QTest::newRow("output folder emptied") << Change::OutputEmptied << false << 0;
    QTest::newRow("record damaged") << Change::RecordDamaged << false << 0;
    QTest::newRow("record text edited") << Change::RecordTextEdited << false << 2;
    QTest::newRow("articles across the read-ahead ring") << Change::ArticlesAcrossTheRing << false << 297;
    QTest::newRow("two articles make one page") << Change::Nothing << true << 2;
}

void ArticlePageRecordTest::sameAsReadingEveryArticle()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps no file identity the record could trust: every article is read");
#endif
    QFETCH(Change, change);
    QFETCH(bool, twoArticlesOnePage);
    QFETCH(int, fromRecordAfter);
    const QByteArrayView tag(QTest::currentDataTag());
    const bool saves = tag == "nothing changed, project saved";
    const int articles = tag == "articles across the read-ahead ring" ? 300 : 3;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Site withRecord;
    Site without;
    withRecord.setUp(dir.filePath(QStringLiteral("recorded")), twoArticlesOnePage, articles);
    without.setUp(dir.filePath(QStringLiteral("reference")), twoArticlesOnePage, articles);
    withRecord.saves = without.saves = saves;
    if (change == Change::PrefixMoved) {
        withRecord.project.settings.chkPrefix = without.project.settings.chkPrefix = true;
        withRecord.project.settings.chkAutoIncrease = without.project.settings.chkAutoIncrease = true;
    }
    const QString recordFolder = QDir(home.path()).filePath(QStringLiteral("ArticlePageRecords"));
    QDir(recordFolder).removeRecursively();

    // Three builds: the first writes the pages, the second finds them settled and records them, the
    // third takes them from the record.
    RunResult result;
    RunResult reference;
    for (int round = 1; round <= 3; ++round) {
        QThread::msleep(kWaitMs);
        RecordingHost host;
        RecordingHost referenceHost;
        buildWithRecord(withRecord, host, &result);
        buildWithoutRecord(without, referenceHost, &reference);
        QCOMPARE(result.outcome, RunOutcome::Completed);
    }
    const int notOnTheirOwnPage = twoArticlesOnePage ? 2 : 0;
    QCOMPARE(result.state.PagesFromRecord, int(withRecord.project.FilesListBox.size()) - notOnTheirOwnPage);

    withRecord.change(change, recordFolder);
    without.change(change, recordFolder);
    QThread::msleep(kWaitMs); // the change has settled too: only the files' identities can tell
    RecordingHost host;
    RecordingHost referenceHost;
    buildWithRecord(withRecord, host, &result);
    buildWithoutRecord(without, referenceHost, &reference);

    QCOMPARE(result.outcome, reference.outcome);
    QCOMPARE(folderContent(withRecord.path(QStringLiteral("out"))), folderContent(without.path(QStringLiteral("out"))));
    // Everything the user sees: messages, status lines, overwrite questions, progress.
    const auto seenBy = [&withRecord, &without](const RecordingHost& h) {
        return (h.messageTexts() + h.statusTexts + h.overwriteAsked).join(u'\n').replace(withRecord.root, without.root);
    };
    QCOMPARE(seenBy(host), seenBy(referenceHost));
    QCOMPARE(host.progress, referenceHost.progress);
    QCOMPARE(fileNamesOf(result.state.ArticlePagePaths), fileNamesOf(reference.state.ArticlePagePaths));
    QCOMPARE(result.state.ArticleHeadlines, reference.state.ArticleHeadlines);
    QCOMPARE(result.state.ArticleDescriptions, reference.state.ArticleDescriptions);
    QCOMPARE(withRecord.project.LatestHeadline, without.project.LatestHeadline);
    QCOMPARE(withRecord.project.LatestParagraph, without.project.LatestParagraph);
    QCOMPARE(withRecord.project.continuation.FileNameList, without.project.continuation.FileNameList);
    QCOMPARE(withRecord.project.continuation.HeadlineList, without.project.continuation.HeadlineList);
    QCOMPARE(withRecord.project.continuation.DescriptionList, without.project.continuation.DescriptionList);
    QCOMPARE(withRecord.project.settings.Prefix, without.project.settings.Prefix);
    // Last: a wrong count with everything else the same is slowness, not a wrong site.
    QCOMPARE(result.state.PagesFromRecord, fromRecordAfter);
}

QTEST_GUILESS_MAIN(ArticlePageRecordTest)
#include "ArticlePageRecordTest.moc"
