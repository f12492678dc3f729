#include "ArticlePageRecord.h"

#include "FileIdentity.h"
#include "GenerationRun.h"
#include "MemoryDisk.h"
#include "RecordingHost.h"

#include <QFileInfo>
#include <QTest>

// A build that takes articles from the record must leave exactly what a build that reads every
// article leaves. Each row builds two copies of one site side by side on a disk in memory: the first
// with the record, the second in a folder whose file system the disk does not trust, so that the
// record takes no identity there and every article is read. After the first copy's build has taken
// every article from the record, the row changes both copies the same way and builds them once more;
// the pages, the messages and what the project keeps must then agree, whatever the change was. The
// disk's clock is moved past the time a file needs to settle after every change.

namespace {

constexpr qint64 kPastTheSettleTime = IdentityRule::DefaultSettleMs + 1;
const QString kDataFolder = QStringLiteral("/data"); // where the records are kept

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
    PageEditedWhileAsked,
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
    MemoryDisk* disk = nullptr;
    QString root;
    Project project;
    int prefix = 0;
    bool saves = false; // the counter goes on growing from build to build, as when the project is saved

    QString path(const QString& name) const { return root + u'/' + name; }

    void writeFile(const QString& path, const QByteArray& bytes) { disk->writeFile(path, bytes); }
    QByteArray readFile(const QString& path) const { return disk->fileBytes(path); }

    void setUp(MemoryDisk& memory, const QString& folder, bool twoArticlesOnePage, int articles = 3)
    {
        disk = &memory;
        root = folder;
        QVERIFY(disk->makeFolder(root));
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
            QVERIFY(disk->remove(path(QStringLiteral("a2.txt"))));
            QVERIFY(disk->rename(path(QStringLiteral("new.txt")), path(QStringLiteral("a2.txt"))));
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
        case Change::PageEditedWhileAsked:
            break; // by the host, see EditingHost
        case Change::PageRemoved:
            QVERIFY(disk->remove(path(QStringLiteral("out/a2.html"))));
            break;
        case Change::PageGotSecondName:
            // The same file under another name as well (a hard link).
            QVERIFY(disk->hardLink(path(QStringLiteral("out/a2.html")), path(QStringLiteral("kept.html"))));
            break;
        case Change::PageMadeALink:
            // A write to the link's target would change the page without changing the link.
            QVERIFY(disk->rename(path(QStringLiteral("out/a2.html")), path(QStringLiteral("kept.html"))));
            QVERIFY(disk->symbolicLink(path(QStringLiteral("kept.html")), path(QStringLiteral("out/a2.html"))));
            break;
        case Change::OutputEmptied:
            QVERIFY(disk->removeFolder(path(QStringLiteral("out"))));
            break;
        case Change::RecordDamaged:
            for (const QString& name : disk->filesIn(recordFolder).keys()) {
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
            for (const QString& name : disk->filesIn(recordFolder).keys()) {
                QByteArray record = readFile(recordFolder + u'/' + name);
                record.replace("Head 2", "HACK 2");
                writeFile(recordFolder + u'/' + name, record);
            }
            break;
        }
    }
};

// Edits a page by hand while the question about it is open, as a user may: the page must be judged
// after the answer.
class EditingHost : public RecordingHost
{
public:
    MemoryDisk* disk = nullptr;
    QString page; // empty: edits nothing

    OverwriteAnswer askOverwrite(const QString& path) override
    {
        if (path == page) {
            disk->writeFile(path, disk->fileBytes(path).replace("Body", "BODY"));
        }
        return RecordingHost::askOverwrite(path);
    }
};

QStringList fileNamesOf(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths) {
        names.append(QFileInfo(path).fileName());
    }
    return names;
}

} // namespace

Q_DECLARE_METATYPE(OverwriteAnswer)

class ArticlePageRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QUORVEL_HOME", kDataFolder.toUtf8()); }
    void sameAsReadingEveryArticle_data();
    void sameAsReadingEveryArticle();
    void callsToTheDiskPerArticle_data();
    void callsToTheDiskPerArticle();
};

void ArticlePageRecordTest::sameAsReadingEveryArticle_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("twoArticlesOnePage");
    QTest::addColumn<int>("fromRecordAfter");    // articles the last build takes from the record
    QTest::addColumn<OverwriteAnswer>("answer"); // to the last build's questions
    const OverwriteAnswer overwrite = OverwriteAnswer::Overwrite;
    QTest::newRow("nothing changed") << Change::Nothing << false << 3 << overwrite;
    QTest::newRow("nothing changed, project saved") << Change::Nothing << false << 3 << overwrite;
    QTest::newRow("article edited, same size") << Change::ArticleEditedSameSize << false << 2 << overwrite;
    QTest::newRow("article replaced by a rename") << Change::ArticleReplacedByRename << false << 2 << overwrite;
    QTest::newRow("article too short now") << Change::ArticleTooShort << false << 2 << overwrite;
    QTest::newRow("articles reordered") << Change::ArticlesReordered << false << 3 << overwrite;
    QTest::newRow("template edited") << Change::TemplateEdited << false << 0 << overwrite;
    QTest::newRow("setting changed") << Change::SettingChanged << false << 0 << overwrite;
    QTest::newRow("prefix counter moved") << Change::PrefixMoved << false << 0 << overwrite;
    QTest::newRow("page edited by hand, same size") << Change::PageEditedSameSize << false << 2 << overwrite;
    QTest::newRow("page edited while its question is open") << Change::PageEditedWhileAsked << false << 2 << overwrite;
    QTest::newRow("page removed") << Change::PageRemoved << false << 2 << overwrite;
    QTest::newRow("page got a second name") << Change::PageGotSecondName << false << 2 << overwrite;
    QTest::newRow("page made a link") << Change::PageMadeALink << false << 2 << overwrite;
    QTest::newRow("output folder emptied") << Change::OutputEmptied << false << 0 << overwrite;
    QTest::newRow("record damaged") << Change::RecordDamaged << false << 0 << overwrite;
    QTest::newRow("record text edited") << Change::RecordTextEdited << false << 2 << overwrite;
    QTest::newRow("articles across the read-ahead ring") << Change::ArticlesAcrossTheRing << false << 297 << overwrite;
    QTest::newRow("two articles make one page") << Change::Nothing << true << 2 << overwrite;
    // A page kept by the user's answer is not written, whatever it holds; the next build judges it again.
    QTest::newRow("nothing changed, pages kept") << Change::Nothing << false << 3 << OverwriteAnswer::SkipAll;
    QTest::newRow("page edited by hand, kept") << Change::PageEditedSameSize << false << 3 << OverwriteAnswer::Skip;
}

void ArticlePageRecordTest::sameAsReadingEveryArticle()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps no file identity the record could trust: every article is read");
#endif
    QFETCH(Change, change);
    QFETCH(bool, twoArticlesOnePage);
    QFETCH(int, fromRecordAfter);
    QFETCH(OverwriteAnswer, answer);
    const QByteArrayView tag(QTest::currentDataTag());
    const bool saves = tag == "nothing changed, project saved";
    const int articles = tag == "articles across the read-ahead ring" ? 300 : 3;
    MemoryDisk disk;
    const ScopedDisk use(disk);
    Site withRecord;
    Site without;
    withRecord.setUp(disk, QStringLiteral("/sites/recorded"), twoArticlesOnePage, articles);
    without.setUp(disk, QStringLiteral("/sites/reference"), twoArticlesOnePage, articles);
    disk.setTrustsFileTimes(without.root, false);
    withRecord.saves = without.saves = saves;
    if (change == Change::PrefixMoved) {
        withRecord.project.settings.chkPrefix = without.project.settings.chkPrefix = true;
        withRecord.project.settings.chkAutoIncrease = without.project.settings.chkAutoIncrease = true;
    }
    const QString recordFolder = kDataFolder + QStringLiteral("/ArticlePageRecords");

    // Three builds: the first writes the pages, the second finds them settled and records them, the
    // third takes them from the record.
    RunResult result;
    RunResult reference;
    for (int round = 1; round <= 3; ++round) {
        disk.advance(kPastTheSettleTime);
        RecordingHost host;
        RecordingHost referenceHost;
        result = withRecord.build(host);
        reference = without.build(referenceHost);
        QCOMPARE(result.outcome, RunOutcome::Completed);
    }
    const int notOnTheirOwnPage = twoArticlesOnePage ? 2 : 0;
    QCOMPARE(result.state.PagesFromRecord, int(withRecord.project.FilesListBox.size()) - notOnTheirOwnPage);

    withRecord.change(change, recordFolder);
    without.change(change, recordFolder);
    disk.advance(kPastTheSettleTime); // the change has settled too: only the files' identities can tell
    EditingHost host;
    EditingHost referenceHost;
    host.overwriteAnswer = referenceHost.overwriteAnswer = answer;
    if (change == Change::PageEditedWhileAsked) {
        host.disk = referenceHost.disk = &disk;
        host.page = withRecord.path(QStringLiteral("out/a2.html"));
        referenceHost.page = without.path(QStringLiteral("out/a2.html"));
    }
    result = withRecord.build(host);
    reference = without.build(referenceHost);
    QCOMPARE(reference.state.PagesFromRecord, 0);

    QCOMPARE(result.outcome, reference.outcome);
    QCOMPARE(disk.filesIn(withRecord.path(QStringLiteral("out"))), disk.filesIn(without.path(QStringLiteral("out"))));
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

    if (answer != OverwriteAnswer::Overwrite) {
        // The pages kept are judged again by the next build that may write them.
        disk.advance(kPastTheSettleTime);
        RecordingHost again;
        RecordingHost referenceAgain;
        again.overwriteAnswer = referenceAgain.overwriteAnswer = OverwriteAnswer::OverwriteAll;
        QCOMPARE(withRecord.build(again).outcome, RunOutcome::Completed);
        QCOMPARE(without.build(referenceAgain).outcome, RunOutcome::Completed);
        QCOMPARE(disk.filesIn(withRecord.path(QStringLiteral("out"))),
                 disk.filesIn(without.path(QStringLiteral("out"))));
    }
}

void ArticlePageRecordTest::callsToTheDiskPerArticle_data()
{
    QTest::addColumn<int>("build"); // the first, second or third build of the same site
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QList<int>>("perArticle"); // looks, reads, comparisons, writes
    QTest::newRow("first build") << 1 << true << QList<int>{1, 1, 0, 1};
    QTest::newRow("pages there, not yet recorded") << 2 << true << QList<int>{2, 1, 1, 0};
    QTest::newRow("from the record") << 3 << true << QList<int>{2, 0, 0, 0};
    // The page is looked at where no identity is taken too: a page that is a symbolic link to an
    // article must not be written through.
    QTest::newRow("pages there, file times not trusted") << 3 << false << QList<int>{2, 1, 1, 0};
}

// What each article costs on the disk, measured as the difference between sites of 20 and 10 articles
// (which leaves out the template, the folder listing and the record). On the real disk a look is one
// lstat, a read or a comparison is open, one size query, read, close, and a write open, write, close.
void ArticlePageRecordTest::callsToTheDiskPerArticle()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps no file identity the record could trust: every article is read");
#endif
    QFETCH(int, build);
    QFETCH(bool, trusted);
    QFETCH(QList<int>, perArticle);
    QList<int> calls[2];
    for (const int articles : {10, 20}) {
        MemoryDisk disk;
        const ScopedDisk use(disk);
        disk.setTrustsFileTimes(QStringLiteral("/"), trusted);
        Site site;
        site.setUp(disk, QStringLiteral("/site"), false, articles);
        for (int round = 1; round <= build; ++round) {
            disk.advance(kPastTheSettleTime);
            disk.resetCalls();
            RecordingHost host;
            host.overwriteAnswer = OverwriteAnswer::OverwriteAll;
            QCOMPARE(site.build(host).outcome, RunOutcome::Completed);
        }
        const MemoryDisk::Calls c = disk.calls();
        calls[articles / 20] = {c.looks, c.reads, c.holds, c.writes};
    }
    QList<int> difference;
    for (qsizetype i = 0; i < perArticle.size(); ++i) {
        difference.append((calls[1][i] - calls[0][i]) / 10);
    }
    QCOMPARE(difference, perArticle);
}

QTEST_GUILESS_MAIN(ArticlePageRecordTest)
#include "ArticlePageRecordTest.moc"
