// The article phase reads and renders later articles on a second thread while the calling thread
// asks, writes and records. These tests hold that to what a run did on one thread: questions come
// before any later page is written, a stop ends the run where it was asked for, an unreadable
// article ends it at that article, and every byte and record is the same either way.
#include "ArticleRunFixture.h"
#include "CodePage.h"
#include "GenerationRun.h"
#include "PreparedArticles.h"
#include "RecordingHost.h"
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QThread>

#include <atomic>
#include <map>
#include <optional>
#include <thread>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Runs with QUORVEL_BUILD_THREADS=1 while it lives: everything on the calling thread.
class OneThread
{
public:
    OneThread() { qputenv("QUORVEL_BUILD_THREADS", "1"); }
    ~OneThread() { qunsetenv("QUORVEL_BUILD_THREADS"); }
    OneThread(const OneThread&) = delete;
    OneThread& operator=(const OneThread&) = delete;
};

// Every file under folder, by its path inside it.
std::map<QString, QByteArray> filesUnder(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = readFile(path);
    }
    return files;
}

// Answers the overwrite question slowly, so that the worker has long run ahead, and notes which
// pages were on disk at that moment.
class SlowQuestionHost : public RecordingHost
{
public:
    QString folder;
    QStringList statusWhenAsked;
    QList<bool> laterPageExistedWhenAsked;
    QList<bool> earlierPageExistedWhenAsked;
    int progressCallsWhenAsked = -1;

    OverwriteAnswer askOverwrite(const QString& path) override
    {
        QThread::msleep(100);
        statusWhenAsked.append(statusTexts.isEmpty() ? QString() : statusTexts.last());
        earlierPageExistedWhenAsked.append(QFileInfo::exists(folder + QStringLiteral("/a2.html")));
        laterPageExistedWhenAsked.append(QFileInfo::exists(folder + QStringLiteral("/a4.html")));
        progressCallsWhenAsked = int(progress.size());
        return RecordingHost::askOverwrite(path);
    }
};

// Asks to stop once a number of articles are done; each article's events take a moment, so that the
// worker fills its queue and waits for room.
class StoppingHost : public RecordingHost
{
public:
    int stopAfter = 0;
    int done = 0;

    void processEvents() override
    {
        ++done;
        QThread::usleep(500);
    }
    bool stopRequested() const override { return done >= stopAfter; }
};

// What a run left behind that the threads could change: the files, what the host was told and asked,
// and what the project recorded.
struct RunRecord
{
    RunOutcome outcome = RunOutcome::Stopped;
    std::map<QString, QByteArray> files;
    QStringList messages;
    QStringList statusTexts;
    QStringList asked;
    QList<int> progress;
    QByteArrayList fileNames, headlines, descriptions;
    QStringList pagePaths;
    QByteArray latestHeadline, latestParagraph;
    int prefix = 0;

    friend bool operator==(const RunRecord&, const RunRecord&) = default;
};

#ifdef Q_OS_UNIX
// Writes an article into a FIFO once the run opens it for reading, as a program feeding it would. A
// reader may open and close it before reading (to look at what it is): then it writes again to the
// next reader.
class FifoFeeder
{
public:
    explicit FifoFeeder(const QString& path) : m_path(QFile::encodeName(path))
    {
        m_thread = std::thread([this] {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr); // a reader gone is EPIPE here, not a signal
            const QByteArray text = "Desc\nHead of the FIFO\nBody from the FIFO\n";
            while (!m_done) {
                const int fd = ::open(m_path.constData(), O_WRONLY); // waits for a reader
                const bool written = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
                if (fd >= 0) {
                    ::close(fd);
                }
                if (written || fd < 0) {
                    return;
                }
            }
        });
    }
    // Opens the FIFO once for reading without waiting, so that a feeder whose run never read it ends.
    ~FifoFeeder()
    {
        m_done = true;
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
        m_thread.join();
        if (fd >= 0) {
            ::close(fd);
        }
    }
    FifoFeeder(const FifoFeeder&) = delete;
    FifoFeeder& operator=(const FifoFeeder&) = delete;

private:
    QByteArray m_path;
    std::atomic<bool> m_done = false;
    std::thread m_thread;
};
#endif

} // namespace

class ArticlePipelineTest : public QObject, private ArticleRunFixture
{
    Q_OBJECT

private:
    void setUpCase(const QString& name);
    RunRecord runCase(const QString& name);
    bool readsAhead();
    bool lastRunReadAhead = false;

private slots:
    void init();
    void questionComesBeforeLaterWrites();
    void stopEndsTheRunWhereAsked();
    void unreadableArticleEndsTheRunAtIt();
    void fifoLaterInTheListCannotHoldTheRun();
    void sameRunOnOneThreadAndTwo_data();
    void sameRunOnOneThreadAndTwo();
    void readsAheadOnlyWhereSound_data();
    void readsAheadOnlyWhereSound();
    void pageBytesWithoutSecondBreakPass_data();
    void pageBytesWithoutSecondBreakPass();
};

void ArticlePipelineTest::init()
{
    startFresh();
}

bool ArticlePipelineTest::readsAhead()
{
    RecordingHost host;
    const QString folderPrefix = project.settings.TargetDirectory + u'/';
    return PreparedArticles(project.FilesListBox, folderPrefix, {}, project.settings, host).readsAhead();
}

// The question about the third page is asked before the fourth page is written, with the status and
// progress of the third article, however far the worker has read ahead.
void ArticlePipelineTest::questionComesBeforeLaterWrites()
{
    if (QThread::idealThreadCount() < 2) {
        QSKIP("one core: the run reads no article ahead");
    }
    addArticles(200);
    writeFile(out(QStringLiteral("a3.html")), "old");
    writeFile(out(QStringLiteral("a150.html")), "old");
    SlowQuestionHost host;
    host.folder = out(QString()).chopped(1);
    QCOMPARE(runGeneration(project, host, RunStart::Process, {}), RunOutcome::Completed);
    QCOMPARE(host.overwriteAsked, (QStringList{out(QStringLiteral("a3.html")), out(QStringLiteral("a150.html"))}));
    QCOMPARE(host.statusWhenAsked, (QStringList{QStringLiteral("Saving HTML file \"a3.html\"..."),
                                                QStringLiteral("Saving HTML file \"a150.html\"...")}));
    QCOMPARE(host.earlierPageExistedWhenAsked, (QList<bool>{true, true}));
    QCOMPARE(host.laterPageExistedWhenAsked, (QList<bool>{false, true}));
    // The bar showed the start and the 149 articles before the second question, nothing after them.
    QCOMPARE(host.progressCallsWhenAsked, 150);
    QVERIFY(readFile(out(QStringLiteral("a150.html"))).contains("Head 150"));
}

// A stop asked for after some articles ends the run there: their pages are written and recorded,
// no later one, even though the worker had read further.
void ArticlePipelineTest::stopEndsTheRunWhereAsked()
{
    addArticles(300);
    StoppingHost host;
    host.stopAfter = 40;
    QCOMPARE(runGeneration(project, host, RunStart::Process, {}), RunOutcome::Failed);
    QCOMPARE(fileNames(out(QString())).size(), 40);
    QVERIFY(QFileInfo::exists(out(QStringLiteral("a40.html"))));
    QVERIFY(!QFileInfo::exists(out(QStringLiteral("a41.html"))));
    QCOMPARE(project.continuation.FileNameList.size(), 40);
    QVERIFY(host.messages.isEmpty());
    QVERIFY(host.controlsEnabled && !host.statusVisible && !host.progressVisible);
    QVERIFY(!project.continuation.AddToLast);
}

// An article that cannot be read in the middle of the list ends the run with a message that names
// it; the pages before it stay, and none after it is written, although later articles were read.
void ArticlePipelineTest::unreadableArticleEndsTheRunAtIt()
{
    addArticles(120);
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder-not-article.txt"))));
    project.FilesListBox[59] = path(QStringLiteral("folder-not-article.txt"));
    project.FilesListBox[61] = path(QStringLiteral("missing.txt"));
    RecordingHost host;
    QCOMPARE(runGeneration(project, host, RunStart::Process, {}), RunOutcome::Failed);
    QCOMPARE(host.messages.size(), 1);
    QVERIFY(host.messages[0].text.startsWith(QStringLiteral("An article file could not be read.")));
    QVERIFY2(host.messages[0].text.contains(QStringLiteral("folder-not-article.txt")),
             qPrintable(host.messages[0].text));
    QVERIFY(!host.messages[0].text.contains(QStringLiteral("missing.txt")));
    QCOMPARE(fileNames(out(QString())).size(), 59);
    QVERIFY(QFileInfo::exists(out(QStringLiteral("a59.html"))));
    QVERIFY(!QFileInfo::exists(out(QStringLiteral("a61.html"))));
    QCOMPARE(project.continuation.FileNameList.size(), 59);
}

// A FIFO later in the list is not opened by the worker (it would wait there for a writer, and the
// run could never end): a run that ends early at a missing article ends, with the message one thread
// gives, and writes the same pages.
void ArticlePipelineTest::fifoLaterInTheListCannotHoldTheRun()
{
#ifdef Q_OS_UNIX
    const auto run = [this] {
        init();
        addArticles(100);
        project.FilesListBox[39] = path(QStringLiteral("missing.txt"));
        project.FilesListBox[59] = path(QStringLiteral("fifo.txt"));
        const bool made = ::mkfifo(QFile::encodeName(project.FilesListBox[59]).constData(), 0600) == 0;
        lastRunReadAhead = made && readsAhead();
        StoppingHost host; // slow enough for the worker to reach the FIFO long before the run ends
        host.stopAfter = 1000;
        RunRecord r;
        r.outcome = runGeneration(project, host, RunStart::Process, {});
        r.files = filesUnder(dir.path());
        r.messages = host.messageTexts();
        r.fileNames = project.continuation.FileNameList;
        return r;
    };
    RunRecord single;
    {
        const OneThread oneThread;
        single = run();
    }
    const RunRecord twoThreads = run();
    QCOMPARE(lastRunReadAhead, QThread::idealThreadCount() > 1);
    QCOMPARE(single.outcome, RunOutcome::Failed);
    QCOMPARE(single.messages.size(), 1);
    QVERIFY2(single.messages[0].contains(QStringLiteral("missing.txt")), qPrintable(single.messages[0]));
    QCOMPARE(single.fileNames.size(), 39);
    QVERIFY(twoThreads == single);
#else
    QSKIP("no FIFOs here");
#endif
}

void ArticlePipelineTest::sameRunOnOneThreadAndTwo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readsAhead");
    QTest::newRow("plain articles") << QStringLiteral("plain") << true;
    QTest::newRow("tokens, keyword link, emphasis, links, italic headline") << QStringLiteral("options") << true;
    QTest::newRow("prefix counter over short and empty articles") << QStringLiteral("prefix") << true;
    QTest::newRow("UTF-16 and 8-bit articles with odd breaks") << QStringLiteral("utf16") << true;
    QTest::newRow("no description, underscores") << QStringLiteral("nodescription") << true;
    QTest::newRow("pages there before: questions and skips") << QStringLiteral("questions") << true;
    QTest::newRow("articles in the output folder") << QStringLiteral("sharedfolder") << false;
    // The worker reads up to the link; the calling thread reads the link, in its turn, and what follows.
    QTest::newRow("a linked article written over by an earlier page") << QStringLiteral("linkedarticle") << true;
    QTest::newRow("two articles") << QStringLiteral("short2") << true;
    QTest::newRow("seven articles") << QStringLiteral("short7") << true;
#ifdef Q_OS_UNIX
    // A FIFO is no article, even one another program feeds: the run ends there on either thread, with
    // the same pages before it and the same message naming it.
    QTest::newRow("a FIFO fed by another program, prefix counter") << QStringLiteral("fifo") << true;
    QTest::newRow("a FIFO first in the list, prefix counter") << QStringLiteral("fifofirst") << true;
#endif
}

// Sets up the named case in a fresh folder.
void ArticlePipelineTest::setUpCase(const QString& name)
{
    init();
    ProjectSettings& s = project.settings;
    addArticles(70);
    if (name == QLatin1String("options")) {
        writeFile(path(QStringLiteral("article.tpl")),
                  "<TITLE><i>%MAINHEADLINE%</i></TITLE>\n%MAINKEYWORD% %MAINDESCRIPTION% %COLOR%\n%MAINBODY%\n"
                  "%clickablekeyword%\r\n");
        for (int i = 1; i <= 70; i += 3) {
            writeFile(path(QStringLiteral("a%1.txt").arg(i)),
                      "COLOR=<%SHADE%>\nSHADE=dark " + QByteArray::number(i) +
                          "\nDesc\nA1 head with a1\nSee www.example.com/a1 and A1.\r\rMore a1 text\n");
        }
        s.chkHItalic = s.chkABold = s.chkAItalic = s.chkMakeURLs = true;
    } else if (name == QLatin1String("prefix")) {
        writeFile(path(QStringLiteral("a10.txt")), "ONLY=a token\nheadline alone\n");
        writeFile(path(QStringLiteral("a20.txt")), "");
        writeFile(path(QStringLiteral("a30.txt")), "\n\n   \n");
        s.chkPrefix = s.chkAutoIncrease = true;
        s.Prefix = 7;
    } else if (name == QLatin1String("utf16")) {
        for (int i = 2; i <= 70; i += 4) {
            writeFile(path(QStringLiteral("a%1.txt").arg(i)),
                      utf16le(QStringLiteral("Desc \u00e9\r\nHead \u2028 %1\nBody \u00fc\vtwo\fthree\r").arg(i)));
        }
        writeFile(path(QStringLiteral("a5.txt")), "Desc\rHead\rBody\x85no break\r\n");
    } else if (name == QLatin1String("nodescription")) {
        s.chkNoDescription = true;
        s.radioDash = false;
        for (int i = 1; i <= 70; i += 7) {
            const QString renamed = path(QStringLiteral("my-article-%1.txt").arg(i));
            QVERIFY(QFile::rename(project.FilesListBox[i - 1], renamed));
            project.FilesListBox[i - 1] = renamed;
        }
    } else if (name == QLatin1String("questions")) {
        for (const int i : {3, 4, 30, 31, 50}) {
            writeFile(out(QStringLiteral("a%1.html").arg(i)), "old");
        }
        writeFile(out(QStringLiteral("A40.html")), "old, another case");
    } else if (name == QLatin1String("sharedfolder")) {
        // The articles lie in the output folder (a page over one of them is refused before the run
        // writes): read in turn all the same. "p.md" and "p.txt" make the same page, the second over
        // the first.
        s.TargetDirectory = dir.path();
        s.FileExtension = QStringLiteral(".html");
        writeFile(path(QStringLiteral("p.md")), "Desc\nHead p\nBody of p.md\n");
        writeFile(path(QStringLiteral("p.txt")), "Desc\nHead\nBody of p.txt\n");
        project.FilesListBox.insert(10, path(QStringLiteral("p.md")));
        project.FilesListBox.insert(20, path(QStringLiteral("p.txt")));
        project.AutoRun = true;
    } else if (name == QLatin1String("linkedarticle")) {
        // As above, with the article listed through a symbolic link from beside the other articles.
        s.FileExtension = QStringLiteral(".txt");
        writeFile(path(QStringLiteral("p.md")), "Desc\nHead p\nBody of p.md\n");
        writeFile(out(QStringLiteral("p.txt")), "Desc\nHead\nBody of p.txt\n");
        QVERIFY(QFile::link(out(QStringLiteral("p.txt")), path(QStringLiteral("linked.txt"))));
        project.FilesListBox.insert(10, path(QStringLiteral("p.md")));
        project.FilesListBox.insert(20, path(QStringLiteral("linked.txt")));
        project.AutoRun = true;
    } else if (name.startsWith(QLatin1String("short"))) {
        project.FilesListBox.resize(name.mid(5).toInt());
    } else if (name.startsWith(QLatin1String("fifo"))) {
#ifdef Q_OS_UNIX
        s.chkPrefix = s.chkAutoIncrease = true;
        s.Prefix = 3;
        const qsizetype at = name == QLatin1String("fifofirst") ? 0 : 29;
        project.FilesListBox[at] = path(QStringLiteral("fifo.txt"));
        QCOMPARE(::mkfifo(QFile::encodeName(project.FilesListBox[at]).constData(), 0600), 0);
#endif
    }
}

RunRecord ArticlePipelineTest::runCase(const QString& name)
{
    setUpCase(name);
    lastRunReadAhead = readsAhead();
#ifdef Q_OS_UNIX
    std::optional<FifoFeeder> feeder;
    if (name.startsWith(QLatin1String("fifo"))) {
        feeder.emplace(path(QStringLiteral("fifo.txt")));
    }
#endif
    RecordingHost host;
    // Skip the first page that is there, overwrite the next, then skip everything after.
    host.overwriteAnswers = {OverwriteAnswer::Skip, OverwriteAnswer::Overwrite, OverwriteAnswer::Skip,
                             OverwriteAnswer::SkipAll};
    RunRecord r;
    r.outcome = runGeneration(project, host,
                              name == QLatin1String("questions") ? RunStart::ProcessAndUpload : RunStart::Process, {});
    r.files = filesUnder(dir.path());
    r.messages = host.messageTexts();
    r.statusTexts = host.statusTexts;
    r.asked = host.overwriteAsked;
    r.progress = host.progressPositions(100);
    r.fileNames = project.continuation.FileNameList;
    r.headlines = project.continuation.HeadlineList;
    r.descriptions = project.continuation.DescriptionList;
    r.latestHeadline = project.LatestHeadline;
    r.latestParagraph = project.LatestParagraph;
    r.prefix = project.settings.Prefix;
    return r;
}

void ArticlePipelineTest::sameRunOnOneThreadAndTwo()
{
    QFETCH(QString, name);
    QFETCH(bool, readsAhead);
    RunRecord single;
    {
        const OneThread oneThread;
        single = runCase(name);
    }
    const RunRecord twoThreads = runCase(name);
    // Else the comparison would compare one thread with itself.
    QCOMPARE(lastRunReadAhead, readsAhead && QThread::idealThreadCount() > 1);
    if (name.startsWith(QLatin1String("fifo"))) {
        QCOMPARE(single.outcome, RunOutcome::Failed);
        QCOMPARE(single.fileNames.size(), name == QLatin1String("fifofirst") ? 0 : 29);
        QVERIFY2(single.messages.last().contains(QStringLiteral("fifo.txt: is not a regular file")),
                 qPrintable(single.messages.last()));
    } else {
        QCOMPARE(single.outcome, RunOutcome::Completed);
        QVERIFY(single.fileNames.size() >= (name.startsWith(QLatin1String("short")) ? name.mid(5).toInt() : 60));
    }
    QCOMPARE(twoThreads.files.size(), single.files.size());
    for (const auto& [file, bytes] : single.files) {
        QCOMPARE(twoThreads.files.at(file), bytes);
    }
    QCOMPARE(twoThreads.messages, single.messages);
    QCOMPARE(twoThreads.statusTexts, single.statusTexts);
    QCOMPARE(twoThreads.asked, single.asked);
    QVERIFY(twoThreads == single);
}

void ArticlePipelineTest::readsAheadOnlyWhereSound_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow("text articles beside the output folder") << QStringLiteral("text") << true;
    QTest::newRow("a Word document among them") << QStringLiteral("word") << false;
    QTest::newRow("an article in the output folder") << QStringLiteral("inside") << false;
    QTest::newRow("the output folder reached through a link") << QStringLiteral("link") << false;
    QTest::newRow("one article") << QStringLiteral("one") << false;
    QTest::newRow("QUORVEL_BUILD_THREADS=1") << QStringLiteral("onethread") << false;
}

// Reading ahead is left out wherever it could read something other than reading in turn would.
void ArticlePipelineTest::readsAheadOnlyWhereSound()
{
    QFETCH(QString, name);
    QFETCH(bool, expected);
    if (QThread::idealThreadCount() < 2) {
        QSKIP("one core: the run reads no article ahead");
    }
    addArticles(3);
    QVERIFY(QDir().mkpath(out(QString())));
    if (name == QLatin1String("word")) {
        project.FilesListBox.append(path(QStringLiteral("letter.DOCX")));
    } else if (name == QLatin1String("inside")) {
        project.FilesListBox.append(out(QStringLiteral("x.txt")));
    } else if (name == QLatin1String("link")) {
        QVERIFY(QFile::link(out(QString()), path(QStringLiteral("linked"))));
        project.FilesListBox.append(path(QStringLiteral("linked/x.txt")));
    } else if (name == QLatin1String("one")) {
        project.FilesListBox = {project.FilesListBox.first()};
    }
    if (name == QLatin1String("onethread")) {
        const OneThread oneThread;
        QCOMPARE(readsAhead(), expected);
        return;
    }
    QCOMPARE(readsAhead(), expected);
}

void ArticlePipelineTest::pageBytesWithoutSecondBreakPass_data()
{
    QTest::addColumn<QByteArray>("tpl");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("italicHeadline");
    QTest::newRow("plain") << QByteArray("<title>%MAINHEADLINE%</title>\n%MAINBODY%") << QByteArray("Body") << false;
    QTest::newRow("italics taken out of the title")
        << QByteArray("<title>%MAINHEADLINE%</title>\n%MAINBODY%") << QByteArray("Body") << true;
    // Taking the template's own <i> out of the title joins E2 80 and A8 into U+2028, a line break.
    QTest::newRow("title italics joined into a break")
        << QByteArray("<TITLE>\xE2\x80<i>\xA8 %MAINHEADLINE%</TITLE>\r\n%MAINBODY%") << QByteArray("Body") << false;
    QTest::newRow("a value brought a break")
        << QByteArray("<title>%MAINHEADLINE%</title>\n%MAINBODY%") << QByteArray("one\vtwo\rthree") << false;
    QTest::newRow("keyword link went in")
        << QByteArray("%MAINBODY%\n%CLICKABLEKEYWORD% %clickablekeyword%") << QByteArray("Body") << false;
}

// The page bytes written are those a full line-break pass over the page gives, also where the run
// leaves that pass out because the page is known to be final.
void ArticlePipelineTest::pageBytesWithoutSecondBreakPass()
{
    QFETCH(QByteArray, tpl);
    QFETCH(QByteArray, body);
    QFETCH(bool, italicHeadline);
    ArticleEntry entry;
    entry.Headline = "Keyword here";
    entry.Description = "Desc";
    entry.Keyword = "Keyword";
    entry.BodyLines = {body, "last"};
    entry.PageName = QStringLiteral("page.html");
    ProjectSettings settings;
    settings.chkHItalic = italicHeadline;
    const ArticlePage page = BuildArticlePage(prepareArticleTemplate(tpl), entry, settings);
    for (const bool utf16 : {false, true}) {
        QCOMPARE(articlePageFileBytes(page, utf16), articlePageFileBytes(page.text, utf16));
    }
    if (CodePage::isUtf8()) { // E2 80 A8 is a line break only in UTF-8
        QVERIFY(!articlePageFileBytes(page, false).contains("\xE2\x80\xA8"));
    }
}

QTEST_GUILESS_MAIN(ArticlePipelineTest)
#include "ArticlePipelineTest.moc"
