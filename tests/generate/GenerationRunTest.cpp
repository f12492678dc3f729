/*
 * Runs whole generation runs against real files in a temporary folder and checks what each leaves
 * behind. A test sets up articles, settings and sometimes existing pages, loads a recording host
 * with answers, and calls runGeneration(). It then compares the outcome, the host's record of
 * messages, questions and progress, the files on disk, and the project's continuation lists and
 * counters. Where later phases matter, the test passes its own callbacks in RunPhases, which log
 * their calls and fill in the run's state. An empty RunPhases leaves the run with only its own
 * work.
 */
#include "GenerationRun.h"

#include "ArticleRunFixture.h"
#include "OutputFolderLock.h"
#include "RecordingHost.h"
#include "SummaryRows.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QTest>

#include <functional>
#include <utility>

namespace {

// The bytes of every file in the test's folder and in its output folder.
QMap<QString, QByteArray> filesIn(const QString& folder)
{
    // Keyed by full path, so comparing two of these maps shows a file added, removed or renamed as
    // well as one whose bytes changed.
    QMap<QString, QByteArray> files;
    for (const QString& sub : QStringList{folder, folder + QStringLiteral("/out")}) {
        // System brings in links that lead nowhere and Hidden brings in dot files, so a stray link
        // or leftover working file would also show up as a difference. A missing "out" folder
        // simply lists nothing.
        for (const QString& name : QDir(sub).entryList(QDir::Files | QDir::System | QDir::Hidden)) {
            files.insert(sub + u'/' + name, readFile(sub + u'/' + name));
        }
    }
    return files;
}

// Does what a user may do while a question is open, then answers as set up.
class ChangingHost : public RecordingHost
{
public:
    // Called at most once per host, during the first overwrite question. Left empty, the host
    // behaves as a plain RecordingHost.
    std::function<void()> whileAsked;
    OverwriteAnswer askOverwrite(const QString& path) override
    {
        if (whileAsked) {
            // The member is emptied before the function runs, so later questions don't repeat the
            // change. The change is finished before the answer goes back, so the run continues
            // with a folder that is already different.
            std::exchange(whileAsked, nullptr)();
        }
        return RecordingHost::askOverwrite(path);
    }
};

// The article phase counts to 100 on every bar it shows.
class ArticleRunHost : public RecordingHost
{
public:
    void setProgress(int position, int maximum) override
    {
        // A failed QCOMPARE returns from this function only: the test is marked as failed and the
        // position goes unrecorded, but the run itself carries on.
        QCOMPARE(maximum, 100);
        RecordingHost::setProgress(position, maximum);
    }
};

} // namespace

// Qt Test calls each private slot as a test function, apart from init() and the _data() functions,
// which feed the test of the same name. QObject has to stay the first base class for moc; the
// fixture is a private base that lends its folder, project and helpers.
class GenerationRunTest : public QObject, private ArticleRunFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row, so rows can't
    // see each other's files or settings.
    void init();
    void checksStopTheRun_data();
    void checksStopTheRun();
    void summaryCancelChangesNothing();
    void completedRun();
    void progressRoundsHalvesToEven_data();
    void progressRoundsHalvesToEven();
    void overwriteAnswers_data();
    void overwriteAnswers();
    void pagesWrittenByTheRunAreAskedAbout();
    void pagesChangedDuringAQuestionAreLookedAtAgain();
    void danglingLinkIsNoPage();
    void secondBuildIntoOneFolderIsRefused();
    void noPageOverAFileTheBuildReads_data();
    void noPageOverAFileTheBuildReads();
    void processAndUploadRecordsSkippedPages();
    void scheduleOnlyWritesNothing();
    void autoRunOverwritesSilently();
    void shortArticlesAreSkippedAndReported();
    void errorMidRunKeepsWrittenPages();
    void phasesRunInOrder();
    void phaseErrorEndsRun();
    void outputFolderFallsBack();
    void summaryRows();
};

void GenerationRunTest::init()
{
    startFresh();
}

// Each row breaks one thing, chosen by number in the test's switch. The message column holds only
// the start of the expected text, which lets the last row leave out how its sentence goes on.
void GenerationRunTest::checksStopTheRun_data()
{
    QTest::addColumn<int>("broken");
    QTest::addColumn<QString>("message");
    QTest::newRow("output folder blank") << 1
                                         << QStringLiteral("The output folder is empty! Please check to make sure that "
                                                           "you entered a correct output folder.");
    QTest::newRow("template missing") << 2
                                      << QStringLiteral("The template file does not exist! Please check to make sure "
                                                        "that you entered a correct template file.");
    QTest::newRow("template is a folder") << 3
                                          << QStringLiteral("The template file does not exist! Please check to make "
                                                            "sure that you entered a correct template file.");
    QTest::newRow("directory template missing")
        << 4
        << QStringLiteral("The article template file does not exist! Please check to make sure that you entered a "
                          "correct article template file.");
    QTest::newRow("no articles") << 5
                                 << QStringLiteral("Please select at least one text file to use in the \"My Articles\" "
                                                   "page!");
    QTest::newRow("extension with separator")
        << 6 << QStringLiteral("The extension of produced files must not contain");
}

// Each row must end as Stopped with one warning, before the summary is shown and before the output
// folder is made.
void GenerationRunTest::checksStopTheRun()
{
    QFETCH(int, broken);
    QFETCH(QString, message);
    // Row 5 needs no case in the switch: its fault is the article list left empty here. The other
    // rows get one article, so that a missing article can't be what stops them.
    if (broken != 5) {
        addArticles(1);
    }
    switch (broken) {
    case 1:
        // Spaces and a tab rather than an empty string: a folder name made only of white space has
        // to count as blank too.
        project.settings.TargetDirectory = QStringLiteral("  \t");
        break;
    case 2:
        project.settings.HTMLTemplate = path(QStringLiteral("nope.tpl"));
        break;
    case 3:
        // The path exists but is a folder, so a check for mere existence would let it through.
        project.settings.HTMLTemplate = dir.path();
        break;
    case 4:
        project.settings.DirectoryTemplate = path(QStringLiteral("nope.tpl"));
        break;
    case 6:
        // Joined to the page name a1, this would give out/a1/../../x.html, which resolves to
        // x.html beside the output folder instead of a page inside it.
        project.settings.FileExtension = QStringLiteral("/../../x.html");
        break;
    }
    ArticleRunHost host;
    QCOMPARE(runGeneration(project, host, RunStart::Process, {}), RunOutcome::Stopped);
    QCOMPARE(host.messages.size(), 1);
    QCOMPARE(host.messages[0].title, QStringLiteral("Warning"));
    QVERIFY2(host.messages[0].text.startsWith(message), qPrintable(host.messages[0].text));
    QCOMPARE(host.summaryShown, 0);
    // out() with an empty name is the output folder itself, with a trailing separator.
    QVERIFY(!QFileInfo::exists(out(QString())));
    QVERIFY(host.controlsEnabled);
}

// Cancelling the summary ends the run as Stopped, like a failed check, but without a message,
// since the user made the choice.
void GenerationRunTest::summaryCancelChangesNothing()
{
    addArticles(2);
    // A value other than zero, so that a counter that was reset would show as well as one that
    // grew.
    project.settings.Prefix = 5;
    ArticleRunHost host;
    host.summaryAnswer = false;
    QCOMPARE(runGeneration(project, host, RunStart::Process, {}), RunOutcome::Stopped);
    QCOMPARE(host.summaryShown, 1);
    QVERIFY(host.messages.isEmpty());
    // The folder is made only after the summary is accepted, so cancelling leaves nothing on disk.
    QVERIFY(!QFileInfo::exists(out(QString())));
    QCOMPARE(project.settings.Prefix, 5);
    QVERIFY(!project.continuation.AddToLast);
    QVERIFY(host.progress.isEmpty());
}

// Follows one full run through everything it changes: pages, returned state, continuation lists,
// latest headline and paragraph, messages, progress and the prefix counter. A second, smaller run
// on the same project then checks the singular message and the counter without prefixes.
void GenerationRunTest::completedRun()
{
    addArticles(3);
    // With prefixes and automatic increase on, three articles starting at 5 become 5-a1, 6-a2 and
    // 7-a3.
    project.settings.Prefix = 5;
    project.settings.chkPrefix = true;
    project.settings.chkAutoIncrease = true;
    // Switched on to show that italics stay out of the data: the title in the page and the entries
    // in HeadlineList are expected as plain text.
    project.settings.chkHItalic = true;
    // Entries from an earlier run. The three lists run in parallel, one entry per page in each,
    // and the new entries must be appended behind these.
    project.continuation.HeadlineList = {"Old"};
    project.continuation.FileNameList = {"old.html"};
    project.continuation.DescriptionList = {""};
    // Set beforehand so that the run's clearing of it can be seen at the end.
    project.Unchanged = true;
    ArticleRunHost host;
    // This form also hands back the run's state, which holds full page paths; the continuation
    // keeps bare file names.
    const RunResult run = runGenerationWithState(project, host, RunStart::Process, {});
    QCOMPARE(run.outcome, RunOutcome::Completed);
    QCOMPARE(run.state.OutputFolder, project.settings.TargetDirectory);
    QCOMPARE(run.state.ArticlePagePaths,
             (QStringList{out(QStringLiteral("5-a1.html")), out(QStringLiteral("6-a2.html")),
                          out(QStringLiteral("7-a3.html"))}));

    // Compares exact bytes, so the CRLF line ends and the blank line at the end count too.
    QCOMPARE(readFile(out(QStringLiteral("5-a1.html"))), QByteArray("<title>Head 1</title>\r\n<p>Body</p>\r\n\r\n"));
    QVERIFY(QFileInfo::exists(out(QStringLiteral("7-a3.html"))));
    QCOMPARE(project.continuation.FileNameList, (QByteArrayList{"old.html", "5-a1.html", "6-a2.html", "7-a3.html"}));
    QCOMPARE(project.continuation.HeadlineList, (QByteArrayList{"Old", "Head 1", "Head 2", "Head 3"}));
    QCOMPARE(project.continuation.DescriptionList, (QByteArrayList{"", "Desc 1", "Desc 2", "Desc 3"}));
    QCOMPARE(project.LatestHeadline, QByteArray("Head 3"));
    QCOMPARE(project.LatestParagraph, QByteArray("Body"));
    QCOMPARE(host.messageTitles(), QStringList{QStringLiteral("Information")});
    QCOMPARE(host.messageTexts(), QStringList{QStringLiteral("3 files have been processed.")});
    // One position at the start and one after each article: 100/3 rounds to 33 and 200/3 to 67.
    QCOMPARE(host.progressPositions(100), (QList<int>{0, 33, 67, 100}));
    QVERIFY(host.statusTexts.contains(QStringLiteral("Saving HTML file \"7-a3.html\"...")));
    QCOMPARE(host.statusTexts.last(), QStringLiteral("Completed!"));
    QVERIFY(host.controlsEnabled && !host.statusVisible && !host.progressVisible);
    QCOMPARE(project.settings.Prefix, 8); // grows by the number of files, not by the counter
    QVERIFY(project.continuation.AddToLast);
    QVERIFY(!project.Unchanged);
    QCOMPARE(project.ADPage, out(QString())); // no directory page: the folder with its separator
    QVERIFY(!project.startIndexEnabled());

    // Without prefixes Prefix still grows, and a single file is "1 file".
    project.settings.chkPrefix = false;
    // Only a1 is left, so the counter goes from 8 to 9 even though no page name carries a number
    // now.
    project.FilesListBox = {project.FilesListBox.first()};
    ArticleRunHost again;
    again.overwriteAnswers = {OverwriteAnswer::Overwrite};
    QCOMPARE(runGeneration(project, again, RunStart::Process, {}), RunOutcome::Completed);
    QCOMPARE(again.messageTitles(), QStringList{QStringLiteral("Information")});
    QCOMPARE(again.messageTexts(), QStringList{QStringLiteral("1 file has been processed.")});
    QCOMPARE(project.settings.Prefix, 9);
}

void GenerationRunTest::progressRoundsHalvesToEven_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<QList<int>>("positions");
    QTest::newRow("8 files") << 8 << QList<int>{0, 12, 25, 38, 50, 62, 75, 88, 100};
    QTest::newRow("1 file") << 1 << QList<int>{0, 100};
}

void GenerationRunTest::progressRoundsHalvesToEven()
{
    QFETCH(int, files);
    QFETCH(QList<int>, positions);
    addArticles(files);
    ArticleRunHost host;
    QCOMPARE(runGeneration(project, host, RunStart::Process, {}), RunOutcome::Completed);
    QCOMPARE(host.progressPositions(100), positions);
}

// The answers are handed out in order, one per question. "asked" lists the pages a question is
// expected for, and "recorded" the pages that are written and so join the continuation.
void GenerationRunTest::overwriteAnswers_data()
{
    QTest::addColumn<QList<OverwriteAnswer>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QByteArrayList>("recorded");

    // a1, a2 and a4 exist beforehand; a3 does not.
    QTest::newRow("skip all skips later new pages too") << QList<OverwriteAnswer>{OverwriteAnswer::SkipAll}
                                                        << QStringList{QStringLiteral("a1.html")} << QByteArrayList{};
    QTest::newRow("overwrite all asks no more")
        << QList<OverwriteAnswer>{OverwriteAnswer::OverwriteAll} << QStringList{QStringLiteral("a1.html")}
        << QByteArrayList{"a1.html", "a2.html", "a3.html", "a4.html"};
    // Skip goes to a1, Overwrite to a2 and the second Skip to a4. a3 is new and uses up no answer,
    // so a2 and a3 are the pages written.
    QTest::newRow("skip one, then ask again")
        << QList<OverwriteAnswer>{OverwriteAnswer::Skip, OverwriteAnswer::Overwrite, OverwriteAnswer::Skip}
        << QStringList{QStringLiteral("a1.html"), QStringLiteral("a2.html"), QStringLiteral("a4.html")}
        << QByteArrayList{"a2.html", "a3.html"};
}

// Checks three things for each row: which pages were asked about and in what order, which names
// were recorded, and which files really changed.
void GenerationRunTest::overwriteAnswers()
{
    QFETCH(QList<OverwriteAnswer>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QByteArrayList, recorded);
    addArticles(4);
    for (const char* name : {"a1.html", "a2.html", "a4.html"}) {
        writeFile(out(QString::fromLatin1(name)), "old");
    }
    ArticleRunHost host;
    host.overwriteAnswers = answers;
    QCOMPARE(runGeneration(project, host, RunStart::Process, {}), RunOutcome::Completed);
    QStringList askedPaths;
    for (const QString& name : asked) {
        askedPaths.append(out(name));
    }
    QCOMPARE(host.overwriteAsked, askedPaths);
    QCOMPARE(project.continuation.FileNameList, recorded);
    for (int i = 1; i <= 4; ++i) {
        const QString name = QStringLiteral("a%1.html").arg(i);
        // In a plain Process run a page is recorded exactly when it is written, so the expected
        // names also tell which files must have new content.
        const bool written = recorded.contains(name.toLatin1());
        // The existence test comes first because a3 may never be made: under "skip all" it is
        // missing, which must count as not written.
        QCOMPARE(QFileInfo::exists(out(name)) && readFile(out(name)) != "old", written);
    }
    // The message counts the articles handled, not the pages written: it says 4 even when every
    // page was skipped.
    QCOMPARE(host.messages.last().text, QStringLiteral("4 files have been processed."));
}

// The output folder is listed once when the run begins; a page the run itself wrote, and a page that
// differs from a listed one only in letter case, are still looked at as before.
void GenerationRunTest::pagesWrittenByTheRunAreAskedAbout()
{
    addArticles(2);
    QVERIFY(QDir().mkpath(path(QStringLiteral("again"))));
    writeFile(path(QStringLiteral("again/a1.txt")), "Desc\nHead\nSecond a1\n");
    // The second article with the base name a1 leads to the same page, a1.html, which the run
    // itself wrote two articles earlier and which no listing from the start can contain.
    project.FilesListBox.append(path(QStringLiteral("again/a1.txt")));
    QVERIFY(QDir().mkpath(out(QString())));
    writeFile(out(QStringLiteral("A2.html")), "old");
    ArticleRunHost host;
    host.overwriteAnswers = {OverwriteAnswer::Skip};
    QCOMPARE(runGeneration(project, host, RunStart::Process, {}), RunOutcome::Completed);
    // Linux file systems tell A2.html from a2.html: only the second a1 page is asked about.
    QCOMPARE(host.overwriteAsked, QStringList{out(QStringLiteral("a1.html"))});
    // Skip keeps the page of the first a1 article, whose text is "Body"; the later one would have
    // put "Second a1" there. Its name is also not recorded a second time.
    QVERIFY(readFile(out(QStringLiteral("a1.html"))).contains("Body"));
    QCOMPARE(readFile(out(QStringLiteral("A2.html"))), QByteArray("old"));
    QCOMPARE(project.continuation.FileNameList, (QByteArrayList{"a1.html", "a2.html"}));
}

// Unlike a plain Process run, one that goes on to upload keeps a skipped page in its lists: the
// old a1.html stays on disk untouched, yet it is passed to the upload phase and recorded in the
// continuation.
void GenerationRunTest::processAndUploadRecordsSkippedPages()
{
    addArticles(2);
    writeFile(out(QStringLiteral("a1.html")), "old");
    ArticleRunHost host;
    host.overwriteAnswers = {OverwriteAnswer::Skip};
    QStringList uploaded;
    RunPhases phases;
    phases.uploadOrSchedule = [&](Project&, RunState& state, RunHost&) {
        // The list is copied out here because runGeneration() returns only the outcome, not the
        // state.
        uploaded = state.ArticlePagePaths;
        return true;
    };
    QCOMPARE(runGeneration(project, host, RunStart::ProcessAndUpload, phases), RunOutcome::Completed);
    QCOMPARE(readFile(out(QStringLiteral("a1.html"))), QByteArray("old"));
    QCOMPARE(uploaded, (QStringList{out(QStringLiteral("a1.html")), out(QStringLiteral("a2.html"))}));
    QCOMPARE(project.continuation.FileNameList.size(), 2);
}

// When the run only registers a schedule, the upload phase is still called, with ScheduleOnly set,
// but no page is written and the project's counters stay as they were.
void GenerationRunTest::scheduleOnlyWritesNothing()
{
    addArticles(2);
    project.settings.chkEnableSchedule = true;
    ArticleRunHost host;
    // Yes is the reply to the run's questions, the first of which asks to save the untitled
    // project.
    host.questionAnswer = MessageAnswer::Yes;
    bool scheduleOnly = false;
    RunPhases phases;
    phases.uploadOrSchedule = [&](Project&, RunState& state, RunHost&) {
        scheduleOnly = state.ScheduleOnly;
        return true;
    };
    QCOMPARE(runGeneration(project, host, RunStart::ProcessAndUpload, phases), RunOutcome::Completed);
    QCOMPARE(host.messages.first().title, QStringLiteral("Question")); // untitled: asked to save first
    QCOMPARE(host.saves, 1);
    QVERIFY(scheduleOnly);
    QVERIFY(!QFileInfo::exists(out(QStringLiteral("a1.html"))));
    // Scheduled turns start from the continuation and the prefix counter: registering leaves both.
    QVERIFY(project.continuation.FileNameList.isEmpty());
    QVERIFY(!project.continuation.AddToLast);
    QCOMPARE(project.settings.Prefix, 0);
}

// A scheduled start has nobody to answer, so the run shows no summary, message or question and
// replaces a1.html without asking. It doesn't call the upload phase either, but leaves the
// directory page paths in the project.
void GenerationRunTest::autoRunOverwritesSilently()
{
    addArticles(2);
    writeFile(out(QStringLiteral("a1.html")), "old");
    project.AutoRun = true;
    ArticleRunHost host;
    bool uploadCalled = false;
    RunPhases phases;
    phases.buildDirectoryPages = [](Project&, RunState& state, RunHost&, QString*) {
        // An invented path is enough: the test only follows it from the run's state into
        // AutoDirectoryPagePaths.
        state.DirectoryPagePaths = {QStringLiteral("/d/1.html")};
        return true;
    };
    phases.uploadOrSchedule = [&](Project&, RunState&, RunHost&) {
        uploadCalled = true;
        return true;
    };
    // Any existing file will do as the directory template, since the callback above never reads
    // it.
    project.settings.DirectoryTemplate = project.settings.HTMLTemplate;
    QCOMPARE(runGeneration(project, host, RunStart::Scheduled, phases), RunOutcome::Completed);
    QVERIFY(host.messages.isEmpty());
    QCOMPARE(host.summaryShown, 0);
    QVERIFY(host.overwriteAsked.isEmpty());
    QVERIFY(readFile(out(QStringLiteral("a1.html"))) != "old");
    QVERIFY(!uploadCalled);
    QCOMPARE(project.AutoDirectoryPagePaths, QStringList{QStringLiteral("/d/1.html")});
}

// Articles with too few lines don't end the run. They get no page and no continuation entry, and
// one warning names them all before the closing message.
void GenerationRunTest::shortArticlesAreSkippedAndReported()
{
    addArticles(2);
    // Two lines, one fewer than the description, headline and body of the articles addArticles()
    // writes.
    writeFile(path(QStringLiteral("short.txt")), "TOKEN=1\nonly a headline\n");
    writeFile(path(QStringLiteral("empty.txt")), "");
    // One bad file goes between two good ones, to show that the run goes on past it, and the other
    // goes last, to show that the bar still reaches 100 when the final article is skipped.
    project.FilesListBox.insert(1, path(QStringLiteral("short.txt")));
    project.FilesListBox.append(path(QStringLiteral("empty.txt")));
    ArticleRunHost host;
    QCOMPARE(runGeneration(project, host, RunStart::Process, {}), RunOutcome::Completed);
    QCOMPARE(project.continuation.FileNameList, (QByteArrayList{"a1.html", "a2.html"}));
    QCOMPARE(host.messages.size(), 2);
    QCOMPARE(host.messages[0].title, QStringLiteral("Warning"));
    QVERIFY(host.messages[0].text.contains(QStringLiteral("short.txt")));
    QVERIFY(host.messages[0].text.contains(QStringLiteral("empty.txt")));
    // Short articles are left out of this count, in contrast to pages skipped by an overwrite
    // answer, which are included.
    QCOMPARE(host.messages[1].text, QStringLiteral("2 files have been processed."));
    QCOMPARE(host.progressPositions(100).last(), 100);
}

// An error partway ends the run as Failed but undoes nothing: pages already written stay and
// remain recorded. AddToLast and the prefix counter change only when a run completes.
void GenerationRunTest::errorMidRunKeepsWrittenPages()
{
    addArticles(3);
    // The second of three articles can't be read, so a1 shows what is kept and a3 shows that
    // nothing after the error is tried.
    project.FilesListBox[1] = path(QStringLiteral("gone.txt"));
    project.settings.Prefix = 5;
    ArticleRunHost host;
    QCOMPARE(runGeneration(project, host, RunStart::Process, {}), RunOutcome::Failed);
    QVERIFY(QFileInfo::exists(out(QStringLiteral("a1.html"))));
    QVERIFY(!QFileInfo::exists(out(QStringLiteral("a3.html"))));
    QCOMPARE(project.continuation.FileNameList, QByteArrayList{"a1.html"});
    QCOMPARE(host.messages.size(), 1);
    QCOMPARE(host.messages[0].title, QStringLiteral("Warning"));
    QVERIFY(host.messages[0].text.contains(QStringLiteral("gone.txt")));
    QVERIFY(host.controlsEnabled && !host.statusVisible && !host.progressVisible);
    QVERIFY(!project.continuation.AddToLast);
    QCOMPARE(project.settings.Prefix, 5);

    // A page that cannot be written ends the run the same way.
    init();
    addArticles(2);
    // A folder with the page's own name stands in the way, so writing the file must fail whatever
    // the user answers.
    QVERIFY(QDir().mkpath(out(QStringLiteral("a2.html"))));
    ArticleRunHost second;
    second.overwriteAnswers = {OverwriteAnswer::Overwrite};
    QCOMPARE(runGeneration(project, second, RunStart::Process, {}), RunOutcome::Failed);
    QVERIFY(second.messages.last().text.contains(QStringLiteral("a2.html")));
    QCOMPARE(project.continuation.FileNameList, QByteArrayList{"a1.html"});
}

// The callbacks log their calls in one list, which gives both the order of the phases and the
// values the run passes to them.
void GenerationRunTest::phasesRunInOrder()
{
    addArticles(1);
    writeFile(path(QStringLiteral("dir.tpl")), "x");
    writeFile(path(QStringLiteral("home.html")), "x");
    project.settings.DirectoryTemplate = path(QStringLiteral("dir.tpl"));
    project.settings.chkLinkToAD = true;
    project.settings.LinkToAD = path(QStringLiteral("home.html"));
    // AddToLast makes the run continue the last directory: LHeadline and LIndex reach the phase as
    // PendingName "Tips" and PageNumber 4.
    project.continuation.AddToLast = true;
    project.continuation.LHeadline = QStringLiteral("Tips");
    project.continuation.LIndex = 4;
    project.continuation.HeadlineList = {"h"};
    project.continuation.FileNameList = {"f"};
    project.continuation.DescriptionList = {"d"};
    // Must be cleared before the directory phase. The log shows it: "pages Tips 4 1 1 " ends in a
    // blank because LatestPageName is empty by then.
    project.LatestPageName = "stale";

    QStringList calls;
    RunPhases phases;
    phases.buildDirectoryPages = [&](Project& p, RunState& state, RunHost&, QString*) {
        calls << QStringLiteral("pages %1 %2 %3 %4 %5")
                     .arg(state.PendingName)
                     .arg(state.PageNumber)
                     .arg(state.Pending)
                     .arg(state.ArticlePagesAdded)
                     .arg(QString::fromUtf8(p.LatestPageName));
        // Three pages are reported but only two are written below. missing.html gets no links
        // call, though the total passed along stays 3: "0/3" and "1/3".
        state.DirectoryPagePaths = {out(QStringLiteral("tips-4.html")), out(QStringLiteral("tips-5.html")),
                                    out(QStringLiteral("missing.html"))};
        writeFile(out(QStringLiteral("tips-4.html")), "x");
        writeFile(out(QStringLiteral("tips-5.html")), "x");
        // This name, joined to the output folder, is what the run stores in ADPage.
        state.LastDirectoryPageName = QStringLiteral("tips-5.html");
        return true;
    };
    phases.writePageLinks = [&](const QString& page, int position, const QStringList& paths, QString*) {
        // dirName() returns the last part of a path, which for a page is its file name.
        calls << QStringLiteral("links %1 %2/%3").arg(QDir(page).dirName()).arg(position).arg(paths.size());
        return true;
    };
    // The comma operator logs the call first and then returns true, which reports success.
    phases.linkPageToDirectory = [&](Project&, RunState&, QString*) { return calls << QStringLiteral("link"), true; };
    phases.uploadOrSchedule = [&](Project&, RunState&, RunHost&) {
        calls << QStringLiteral("upload");
        return true;
    };
    ArticleRunHost host;
    QCOMPARE(runGeneration(project, host, RunStart::Process, phases), RunOutcome::Completed);
    // A Process run doesn't upload, so "upload" is absent here although its callback is set.
    QCOMPARE(calls, (QStringList{QStringLiteral("pages Tips 4 1 1 "), QStringLiteral("links tips-4.html 0/3"),
                                 QStringLiteral("links tips-5.html 1/3"), QStringLiteral("link")}));
    QCOMPARE(project.ADPage, out(QStringLiteral("tips-5.html")));

    // With no directory pages wanted, the phase is passed over.
    calls.clear();
    project.settings.chkNoArticles = true;
    ArticleRunHost again;
    // a1.html is left over from the first run, so this one has to ask about it.
    again.overwriteAnswers = {OverwriteAnswer::OverwriteAll};
    QCOMPARE(runGeneration(project, again, RunStart::ProcessAndUpload, phases), RunOutcome::Completed);
    // Both the directory pages and their links are passed over, but linking the page to the
    // directory still happens. The upload comes last, as this run was started with
    // ProcessAndUpload.
    QCOMPARE(calls, (QStringList{QStringLiteral("link"), QStringLiteral("upload")}));
}

void GenerationRunTest::phaseErrorEndsRun()
{
    addArticles(1);
    project.settings.DirectoryTemplate = project.settings.HTMLTemplate;
    RunPhases phases;
    // A phase reports failure by returning false with the reason in the error string; the run
    // shows that reason in its last message.
    phases.buildDirectoryPages = [](Project&, RunState&, RunHost&, QString* error) {
        *error = QStringLiteral("/x/dir-1.html: disk full");
        return false;
    };
    ArticleRunHost host;
    QCOMPARE(runGeneration(project, host, RunStart::Process, phases), RunOutcome::Failed);
    QVERIFY(host.messages.last().text.contains(QStringLiteral("dir-1.html: disk full")));
    // The article pages come before the directory phase, so they are on disk and recorded although
    // the run failed. AddToLast stays off because the run didn't complete.
    QVERIFY(QFileInfo::exists(out(QStringLiteral("a1.html"))));
    QCOMPARE(project.continuation.FileNameList, QByteArrayList{"a1.html"});
    QVERIFY(!project.continuation.AddToLast);
    QVERIFY(host.controlsEnabled);
}

// The listing taken when the run began is stale once a question was open: a page removed meanwhile is
// not asked about, and one made meanwhile is asked about rather than overwritten.
void GenerationRunTest::pagesChangedDuringAQuestionAreLookedAtAgain()
{
    // a1 is written silently and a2 brings the first question, during which a4 is removed and a5
    // is made. After that a3 and a4 are written without asking, and a5 brings the second question,
    // answered with Skip.
    addArticles(5);
    writeFile(out(QStringLiteral("a2.html")), "old");
    writeFile(out(QStringLiteral("a4.html")), "old");
    ChangingHost host;
    host.whileAsked = [this] {
        // A failed QVERIFY in here leaves only the lambda, not the test function.
        QVERIFY(QFile::remove(out(QStringLiteral("a4.html"))));
        writeFile(out(QStringLiteral("a5.html")), "the user's own");
    };
    host.overwriteAnswers = {OverwriteAnswer::Overwrite, OverwriteAnswer::Skip};
    QCOMPARE(runGeneration(project, host, RunStart::Process, {}), RunOutcome::Completed);
    QCOMPARE(host.overwriteAsked, (QStringList{out(QStringLiteral("a2.html")), out(QStringLiteral("a5.html"))}));
    QVERIFY(readFile(out(QStringLiteral("a4.html"))).contains("Body"));
    QCOMPARE(readFile(out(QStringLiteral("a5.html"))), QByteArray("the user's own"));
}

// A symbolic link that leads nowhere is no page: nobody is asked about it (so "Skip All" is not given
// for it, which would skip every later page too), and the page replaces the link rather than making
// a file wherever the link points.
void GenerationRunTest::danglingLinkIsNoPage()
{
    addArticles(2);
    QVERIFY(QDir().mkpath(out(QString())));
    // link() takes the target first and the link's own name second. The target's folder "nowhere"
    // doesn't exist, so following the link finds nothing.
    QVERIFY(QFile::link(path(QStringLiteral("nowhere/page.html")), out(QStringLiteral("a1.html"))));
    ArticleRunHost host;
    // One question about the link would skip every page, and the checks for "Body" in both pages
    // would fail.
    host.overwriteAnswer = OverwriteAnswer::SkipAll;
    QCOMPARE(runGeneration(project, host, RunStart::Process, {}), RunOutcome::Completed);
    QVERIFY(host.overwriteAsked.isEmpty());
    QVERIFY(!QFileInfo(out(QStringLiteral("a1.html"))).isSymLink());
    QVERIFY(readFile(out(QStringLiteral("a1.html"))).contains("Body"));
    QVERIFY(readFile(out(QStringLiteral("a2.html"))).contains("Body"));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("nowhere"))));
}

// Two builds into one folder at once would leave pages of neither: the second is refused before it
// writes, naming the folder, and may build once the first has ended.
void GenerationRunTest::secondBuildIntoOneFolderIsRefused()
{
    addArticles(2);
    QVERIFY(QDir().mkpath(out(QString())));
    {
        // Stands in for the first build by holding the lock directly. The end of this block
        // destroys it, which lets the next run have the folder.
        OutputFolderLock first;
        QString error;
        QVERIFY(first.tryLock(out(QString()), &error));
        ArticleRunHost host;
        QCOMPARE(runGeneration(project, host, RunStart::Process, {}), RunOutcome::Failed);
        QVERIFY2(host.messageTexts().join(u'\n').contains(QStringLiteral("Another build is writing into the output "
                                                                         "folder ") +
                                                          QDir::toNativeSeparators(path(QStringLiteral("out")))),
                 qPrintable(host.messageTexts().join(u'\n')));
        // Checked while the first lock is still held: the refused run must not have put a page
        // there.
        QVERIFY(QDir(out(QString())).isEmpty());
    }
    ArticleRunHost after;
    QCOMPARE(runGeneration(project, after, RunStart::Process, {}), RunOutcome::Completed);
    QVERIFY(QFileInfo::exists(out(QStringLiteral("a2.html"))));
}

void GenerationRunTest::noPageOverAFileTheBuildReads_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("named"); // the file the message names
    // With the extension .txt, the page for a1.txt would be called a1.txt, the very article it is
    // made from.
    QTest::newRow("output folder is the article folder, pages .txt") << "article folder"
                                                                     << "a1.txt";
    QTest::newRow("through a link to the output folder") << "linked folder"
                                                         << "a1.txt";
    QTest::newRow("directory template named as a directory page") << "directory template"
                                                                  << "articles-1.html";
    QTest::newRow("project file named as a page") << "project file"
                                                  << "a2.html";
    // The message must name the file the link leads to, a2.txt, not the page a1.html.
    QTest::newRow("page is a link to an article") << "page links to article"
                                                  << "a2.txt";
}

// A page never replaces an article, a template or the project file: the run is refused, naming it,
// and every file stays as it was (a page that is a link to one is refused at its write).
void GenerationRunTest::noPageOverAFileTheBuildReads()
{
    QFETCH(QString, how);
    QFETCH(QString, named);
    addArticles(2);
    ProjectSettings& s = project.settings;
    if (how == QLatin1String("article folder")) {
        s.TargetDirectory = dir.path();
        s.FileExtension = QStringLiteral(".txt");
    } else if (how == QLatin1String("linked folder")) {
        // Here out/a1.txt and a1.txt are one file under two paths, so comparing the paths as text
        // wouldn't find the clash.
        QVERIFY(QFile::link(dir.path(), path(QStringLiteral("out"))));
        s.FileExtension = QStringLiteral(".txt");
    } else if (how == QLatin1String("directory template")) {
        writeFile(out(QStringLiteral("articles-1.html")), "<h1>%MAPNAME%</h1>%LISTOFARTICLES%");
        s.DirectoryTemplate = out(QStringLiteral("articles-1.html"));
    } else if (how == QLatin1String("project file")) {
        writeFile(out(QStringLiteral("a2.html")), "[ProjectSpecific]\r\n");
        project.ProjectPath = out(QStringLiteral("a2.html"));
        // Marks the project as one saved at ProjectPath, so that the path stands for a real
        // project file.
        project.Untitled = false;
    } else if (how == QLatin1String("page links to article")) {
        QVERIFY(QDir().mkpath(out(QString())));
        // a1.html is the first page of the run, so a refusal at its write comes before any other
        // page has been made and the folder can still be compared as a whole.
        QVERIFY(QFile::link(path(QStringLiteral("a2.txt")), out(QStringLiteral("a1.html"))));
    }
    // Taken after the setup, so that the planted links and files are part of what must stay the
    // same.
    const QMap<QString, QByteArray> before = filesIn(dir.path());
    ArticleRunHost host;
    // Even agreement to overwrite everything must not lift the refusal.
    host.overwriteAnswer = OverwriteAnswer::OverwriteAll;
    // No phases are passed, so the refusal has to come from the run itself and not from a callback
    // that builds directory pages.
    QCOMPARE(runGeneration(project, host, RunStart::Process, {}), RunOutcome::Failed);
    const QString text = host.messageTexts().join(u'\n');
    QVERIFY2(text.contains(QStringLiteral("would be written over")) && text.contains(named), qPrintable(text));
    QCOMPARE(filesIn(dir.path()), before);
}

// A bare folder name is placed under the program's folder, and a folder that can't be made is
// replaced by the program's folder itself. In both cases the run completes and its first message
// tells the user.
void GenerationRunTest::outputFolderFallsBack()
{
    // QUORVEL_HOME stands for the program's folder.
    const QString home = qEnvironmentVariable("QUORVEL_HOME");
    // With an empty value the paths below would start at the root of the file system.
    QVERIFY(!home.isEmpty());
    addArticles(1);
    project.settings.TargetDirectory = QStringLiteral("bare-site");
    ArticleRunHost host;
    QCOMPARE(runGeneration(project, host, RunStart::Process, {}), RunOutcome::Completed);
    QVERIFY(QFileInfo::exists(home + QStringLiteral("/bare-site/a1.html")));
    QVERIFY2(host.messageTexts().first().contains(QDir::toNativeSeparators(home + QStringLiteral("/bare-site"))),
             qPrintable(host.messageTexts().join(u'\n')));

    // A folder that cannot be made (a file is in the way) means the program's folder.
    writeFile(path(QStringLiteral("blocker")), "x");
    // "blocker" is an ordinary file, so no folder can be made beneath it.
    project.settings.TargetDirectory = path(QStringLiteral("blocker/site"));
    ArticleRunHost second;
    QCOMPARE(runGeneration(project, second, RunStart::Process, {}), RunOutcome::Completed);
    QVERIFY(QFileInfo::exists(home + QStringLiteral("/a1.html")));
    QVERIFY2(second.messageTexts().first().contains(QStringLiteral("could not be made")),
             qPrintable(second.messageTexts().join(u'\n')));
    // These lie outside the temporary folder, which removes itself, so they have to be deleted by
    // hand. A leftover a1.html would be found as an existing page the next time.
    QFile::remove(home + QStringLiteral("/a1.html"));
    QDir(home + QStringLiteral("/bare-site")).removeRecursively();
}

// Checks the rows of the summary without a run, using a default project of its own. Two sets of
// settings show which rows are greyed out and how some values are worded.
void GenerationRunTest::summaryRows()
{
    Project p;
    p.settings.Prefix = -3;
    // The leading :: is needed because this test function has the same name and would hide the
    // free function.
    const QList<SummaryRow> rows = ::summaryRows(p);
    QCOMPARE(rows.size(), 19);
    QCOMPARE(rows[5].item, QStringLiteral("Starting file prefix"));
    QCOMPARE(rows[5].value, QStringLiteral("-3"));
    QStringList grey;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].inactive) {
            // Rows are collected by their number counted from 1, so the row at index 5, "Starting
            // file prefix", appears as 6.
            grey << QString::number(i + 1);
        }
    }
    // Prefixes are off by default, which greys out rows 6 and 7. The starting prefix still shows
    // its value, -3.
    QCOMPARE(grey, (QStringList{QStringLiteral("6"), QStringLiteral("7")}));
    QCOMPARE(rows[8].value, QStringLiteral("Dash"));

    p.settings.chkPrefix = true;
    p.settings.chkNoArticles = true;
    p.settings.radioDash = false;
    grey.clear();
    for (int i = 0; i < rows.size(); ++i) {
        // Builds the rows anew because the list above was made from the earlier settings and
        // doesn't follow later changes.
        if (::summaryRows(p)[i].inactive) {
            grey << QString::number(i + 1);
        }
    }
    // Turning prefixes on makes rows 6 and 7 active again, while chkNoArticles greys out rows 2 to
    // 4, 18 and 19.
    QCOMPARE(grey, (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("18"),
                                QStringLiteral("19")}));
    QCOMPARE(::summaryRows(p)[8].value, QStringLiteral("Underscore"));
    QCOMPARE(::summaryRows(p)[4].value, QStringLiteral("Yes"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(GenerationRunTest)
#include "GenerationRunTest.moc"
