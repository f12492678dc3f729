#include "PreparedArticles.h"

#include "BackgroundThread.h"
#include "CodePage.h"
#include "Disk.h"
#include "ArticleReader.h"
#include "PageName.h"
#include "PageTokens.h"
#include "TextFile.h"
#include "WordDocument.h"

#include <QDir>
#include <QSet>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <vector>

namespace {

// How far the worker may run ahead of the writes: at most this many articles, and at most about
// kBytesAhead of article text and page bytes in memory (always at least one article, however large).
// A full ring lets the worker sleep until half of it was taken, so it wakes about once per 64 small
// articles; the byte limit keeps large articles from filling memory with pages the writer cannot
// write any faster.
constexpr std::size_t kReadAhead = 128;
constexpr std::size_t kBytesAhead = 8 * 1024 * 1024;
// A writer that caught up with the worker waits for this many articles, or for this long and then
// for the next one: each article's wake-up would cost more than the overlap gains when the worker is
// just behind, while a slow source (a slow disk, a network folder) still moves the stop check and
// progress on with every article it gives.
constexpr std::size_t kWakeTaker = 8;
constexpr std::chrono::milliseconds kTakerPatience{10};

QString folderOf(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? QStringLiteral(".") : path.left(cut + 1);
}

// True when folder, resolved, is the output folder or lies inside it (output resolved too). Compared
// without regard to case: a case-blind file system would see one folder.
bool isInOutputFolder(const QString& resolved, const QString& output)
{
    const QString inside = output.endsWith(u'/') ? output : output + u'/'; // "/" stays "/"
    return !resolved.isEmpty() &&
           (resolved.compare(output, Qt::CaseInsensitive) == 0 || resolved.startsWith(inside, Qt::CaseInsensitive));
}

// True when some article lies directly in the output folder, where the run's pages go. Folders are
// compared after resolving links; a folder that cannot be resolved does not exist and holds no
// article.
bool anyArticleInFolder(const QStringList& sources, const QString& output)
{
    QSet<QString> folders;
    for (const QString& source : sources) {
        folders.insert(folderOf(source));
    }
    for (const QString& folder : std::as_const(folders)) {
        const QString resolved = Disk::current().canonicalPath(folder);
        if (!resolved.isEmpty() && resolved.compare(output, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// True when the worker must leave this article, and every one after it, to the calling thread: a
// symbolic link into the output folder (an earlier page of the run could be written over its target
// before the article's turn), or a source that is there but is no regular file (a FIFO, a device, a
// folder: a FIFO would block the worker in open() and a stop could then never join it). The calling
// thread reads such an article in its turn, after every earlier page was written, exactly as on one
// thread. Decided on the worker from its one look at the article (look), so the check costs the
// writes nothing; only a link costs more looks. Limits: a hard link to a page's file cannot be told
// from its own file and is still read ahead; a hung network mount blocks the worker here, as it would
// block a run on one thread.
bool mustReadInTurn(const QString& source, const FileLook& look, const QString& output)
{
    if (look.isFile() || !look.exists()) {
        return false; // not there: reading it fails the same way on either thread
    }
    if (look.kind != FileLook::Kind::Link) {
        return true;
    }
    Disk& disk = Disk::current();
    const QString target = disk.canonicalPath(source);
    if (target.isEmpty()) {
        return true; // its target may be a page this run has yet to write
    }
    if (!output.isEmpty() && isInOutputFolder(folderOf(target), output)) {
        return true;
    }
    return !disk.look(target).isFile();
}

// How many articles from the start of the list a worker thread should read ahead: 0 where reading
// ahead does not pay or could read something other than reading in turn.
qsizetype articlesToReadAhead(const QStringList& sources, const QString& outputFolder)
{
    if (sources.size() < 2 || qEnvironmentVariableIntValue("QUORVEL_BUILD_THREADS") == 1 ||
        QThread::idealThreadCount() < 2) {
        return 0;
    }
    for (const QString& source : sources) {
        if (isWordDocument(source)) {
            return 0;
        }
    }
    // Empty when the output folder is not there yet: then no article lies in it.
    const QString output = Disk::current().canonicalPath(outputFolder);
    return !output.isEmpty() && anyArticleInFolder(sources, output) ? 0 : sources.size();
}

// The bytes an article made ready holds: its text and its page.
std::size_t heldBytes(const PreparedArticle& prepared)
{
    qsizetype bytes = prepared.page.text.size() + prepared.entry.Description.size() + prepared.entry.Headline.size() +
                      prepared.entry.BodyHtml.size();
    if (!prepared.fileBytes.isSharedWith(prepared.page.text)) {
        bytes += prepared.fileBytes.size();
    }
    for (const QByteArray& line : prepared.entry.BodyLines) {
        bytes += line.size();
    }
    return std::size_t(bytes);
}

PreparedArticle unreadableArticle(const QString& source, const QString& cause)
{
    PreparedArticle prepared;
    prepared.error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(source), cause);
    return prepared;
}

// The article as the record keeps it, when the record holds it at this counter, the file is the one it
// was made from and its page was in the output folder when the run began. The page name is made again:
// it comes from the file's path, the settings and the counter alone.
bool takeFromRecord(const QString& source, const QString& folderPrefix, const ProjectSettings& settings,
                    const RecordLookup& lookup, const FileLook* sourceLook, int& prefixCounter,
                    PreparedArticle* prepared)
{
    if (isWordDocument(source)) {
        return false; // converted by another program on each build
    }
    prepared->sourceId =
        lookup.record->articleIdentity(source, sourceLook ? *sourceLook : Disk::current().look(source));
    std::optional<LoadedArticlePageRecord::Entry> recorded;
    if (!prepared->sourceId.isEmpty()) {
        recorded = lookup.record->find(source, prefixCounter);
    }
    if (!recorded || recorded->sourceId != prepared->sourceId) {
        return false;
    }
    ArticleEntry& entry = prepared->entry;
    entry.SourcePath = source;
    int counter = prefixCounter;
    MakePageName(entry, settings, counter);
    prepared->pageName = ExistingPages::nameOf(entry.PageName);
    if (counter != recorded->prefixAfter ||
        lookup.pagesAtStart.presence(prepared->pageName) == ExistingPages::Presence::Absent) {
        prepared->entry = ArticleEntry{};
        return false;
    }
    prepared->read = ArticleReadResult::Ok;
    entry.Headline = recorded->headline;
    entry.Description = recorded->description;
    if (recorded->hasBody) {
        entry.BodyLines.append(recorded->firstBodyLine);
    }
    prepared->page.headline = recorded->pageHeadline;
    prepared->encodedPageName = CodePage::encode(entry.PageName);
    prepared->pagePath = folderPrefix + entry.PageName;
    prefixCounter = counter;
    prepared->prefixAfter = counter;
    prepared->recorded = std::move(recorded);
    return true;
}

// The date the page already in the output folder shows where the template puts %PAGEDATE%: a page
// keeps the date it was first published with, however often it is made again.
QByteArray dateOfWrittenPage(const QString& pagePath, const ArticleTemplate& articleTemplate)
{
    if (articleTemplate.PageDateAnchor.isEmpty() || !Disk::current().look(pagePath, Disk::Links::Followed).isFile()) {
        return {};
    }
    QByteArray bytes;
    QString cause;
    if (!Disk::current().read(pagePath, &bytes, &cause)) {
        return {};
    }
    return PageTokens::dateInPage(TextFile::decode(bytes).text, articleTemplate.PageDateAnchor);
}

} // namespace

PreparedArticle prepareArticle(const QString& source, const QString& folderPrefix,
                               const ArticleTemplate& articleTemplate, const ProjectSettings& settings,
                               int& prefixCounter, MessageHost* host, const RecordLookup* lookup,
                               const FileLook* sourceLook)
{
    PreparedArticle prepared;
    prepared.prefixBefore = prefixCounter;
    if (lookup && lookup->record && lookup->record->isOn() &&
        takeFromRecord(source, folderPrefix, settings, *lookup, sourceLook, prefixCounter, &prepared)) {
        return prepared;
    }
    if (host) {
        prepared.read = ReadArticle(source, settings.chkNoDescription, *host, &prepared.entry, &prepared.error);
    } else {
        TextFile::Decoded text;
        prepared.read = TextFile::read(source, &text, &prepared.error, MaxArticleBytes)
                            ? parseArticle(source, text, settings.chkNoDescription, &prepared.entry, &prepared.error)
                            : ArticleReadResult::Unreadable;
    }
    if (prepared.read == ArticleReadResult::Ok) {
        MakePageName(prepared.entry, settings, prefixCounter);
        if (articleTemplate.TakesPageDate && prepared.entry.PageDate.isEmpty()) {
            prepared.entry.PageDate = dateOfWrittenPage(folderPrefix + prepared.entry.PageName, articleTemplate);
        }
        prepared.page = BuildArticlePage(articleTemplate, prepared.entry, settings);
        prepared.fileBytes = articlePageFileBytes(prepared.page, prepared.entry.WasUtf16);
        prepared.pageName = ExistingPages::nameOf(prepared.entry.PageName);
        prepared.encodedPageName = CodePage::encode(prepared.entry.PageName);
        prepared.pagePath = folderPrefix + prepared.entry.PageName;
    }
    prepared.prefixAfter = prefixCounter;
    return prepared;
}

// The thread that reads ahead, and a ring of articles it has made ready, in list order. Article i
// goes into place i % kReadAhead of the ring. The worker frees the articles the calling thread is done
// with before it makes the next one, so each article is freed on the thread that made it (which keeps
// the memory allocator from passing blocks between threads) and none stays in memory after it was
// written. The worker wakes the calling thread as soon as an article is ready when that one waits (it
// only waits when the worker is behind, and must then not wait for more than it needs: a slow source
// would hold back the stop check and progress). A full ring lets the worker sleep until half of it
// (and half of the byte limit) was taken: a wake-up for every article would cost more than the
// overlap gains.
struct PreparedArticles::Worker
{
    std::mutex mutex;
    std::condition_variable roomFreed;
    std::condition_variable articleReady;
    std::vector<PreparedArticle> ring = std::vector<PreparedArticle>(kReadAhead);
    std::vector<std::size_t> ringBytes = std::vector<std::size_t>(kReadAhead); // heldBytes of each place
    std::size_t head = 0;     // the place of the next article to take, or of the one being written
    std::size_t count = 0;    // places from head on that hold made articles (the one being written too)
    std::size_t bytes = 0;    // what those places hold
    std::size_t released = 0; // articles the calling thread is done with, from the first on (also those
                              // it made itself before the worker started)
    int prefixCounter = 0;    // the counter after the last article made
    bool holding = false;     // the calling thread works with ring[head]
    bool workerWaits = false;
    bool takerWaits = false;
    bool takerWantsOne = false; // waited kTakerPatience: wake it for the next article
    bool stop = false;
    bool madeAll = false; // every article the worker reads was made
    BackgroundThread thread;

    // Makes the articles from begin (the place in the ring the calling thread takes first) to end.
    void run(const QStringList& sources, qsizetype begin, qsizetype end, const QString& folderPrefix,
             const ArticleTemplate& articleTemplate, const ProjectSettings& settings, int counter,
             const QString& output, const RecordLookup& lookup)
    {
        std::size_t freed = std::size_t(begin); // articles freed, from begin on
        for (qsizetype i = begin; i < end; ++i) {
            std::size_t done = 0;
            if (!waitForRoom(&done)) {
                return;
            }
            for (; freed < done; ++freed) {
                ring[freed % kReadAhead] = PreparedArticle{};
            }
            // One look at the source serves both the record and the check for what must be read in
            // turn.
            const FileLook look = Disk::current().look(sources[i]);
            if (mustReadInTurn(sources[i], look, output)) {
                endEarly();
                return;
            }
            const std::size_t place = std::size_t(i) % kReadAhead;
            ring[place] = prepareArticleGuarded(sources[i], folderPrefix, articleTemplate, settings, counter, nullptr,
                                                &lookup, &look);
            const std::size_t made = heldBytes(ring[place]);
            const std::lock_guard lock(mutex);
            ringBytes[place] = made;
            bytes += made;
            ++count;
            prefixCounter = counter;
            madeAll = i + 1 == end;
            if (takerWaits && (takerWantsOne || madeAll || count >= kWakeTaker)) {
                articleReady.notify_one();
            }
        }
    }

    // No more articles come from the worker: the calling thread reads the rest in turn once it took
    // what was made.
    void endEarly()
    {
        const std::lock_guard lock(mutex);
        madeAll = true;
        if (takerWaits) {
            articleReady.notify_one();
        }
    }

    std::size_t ahead() const { return count - (holding ? 1 : 0); }
    bool full() const { return count >= kReadAhead || (bytes >= kBytesAhead && ahead() > 0); }
    bool roomAgain() const { return count <= kReadAhead / 2 && (bytes <= kBytesAhead / 2 || ahead() == 0); }

    // False once the run stopped. done: how many articles the calling thread is done with.
    bool waitForRoom(std::size_t* done)
    {
        std::unique_lock lock(mutex);
        if (full()) {
            workerWaits = true;
            roomFreed.wait(lock, [this] { return stop || roomAgain(); });
            workerWaits = false;
        }
        *done = released;
        return !stop;
    }

    // The next article made, or null when the worker ended before it (endEarly).
    const PreparedArticle* take()
    {
        std::unique_lock lock(mutex);
        if (holding) {
            bytes -= ringBytes[head];
            head = (head + 1) % kReadAhead;
            --count;
            ++released;
            holding = false;
        }
        if (count == 0) {
            takerWaits = true;
            if (!articleReady.wait_for(lock, kTakerPatience, [this] { return madeAll || count >= kWakeTaker; })) {
                takerWantsOne = true;
                articleReady.wait(lock, [this] { return count > 0 || madeAll; });
                takerWantsOne = false;
            }
            takerWaits = false;
            if (count == 0) {
                return nullptr; // made all it will make
            }
        }
        holding = true;
        if (workerWaits && roomAgain()) {
            roomFreed.notify_one();
        }
        return &ring[head];
    }

    int counterAfterLast()
    {
        const std::lock_guard lock(mutex);
        return prefixCounter;
    }

    void finish()
    {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        roomFreed.notify_one();
        thread.join();
    }
};

PreparedArticles::PreparedArticles(const QStringList& sources, const QString& folderPrefix,
                                   const ArticleTemplate& articleTemplate, const ProjectSettings& settings,
                                   MessageHost& host, const RecordLookup& lookup)
    : m_sources(sources), m_folderPrefix(folderPrefix), m_template(articleTemplate), m_settings(settings), m_host(host),
      m_lookup(lookup), m_prefixCounter(settings.Prefix), m_workerEnd(articlesToReadAhead(m_sources, folderPrefix))
{
    if (m_workerEnd == 0) {
        return;
    }
    // The code page is chosen once, on first use: choose it here, before a second thread can ask.
    (void)CodePage::isUtf8();
    // Articles the record holds cost two looks at files each: a second thread would cost more than it
    // saves while they come from the record. The calling thread takes them in turn until the first that
    // has to be read and rendered, and the worker starts from there.
    if (m_lookup.record && m_lookup.record->holdsEntries()) {
        m_startWorkerLater = true;
        return;
    }
    startWorker(0);
}

void PreparedArticles::startWorker(qsizetype begin)
{
    m_worker = std::make_unique<Worker>();
    // What the calling thread goes on with should the worker leave its very first article to it.
    m_worker->prefixCounter = m_prefixCounter;
    m_worker->head = std::size_t(begin) % kReadAhead;
    m_worker->released = std::size_t(begin);
    Worker* worker = m_worker.get();
    // The worker gets copies of its own: the calling thread may go on using (and detaching) its lists.
    const QString output = Disk::current().canonicalPath(m_folderPrefix);
    const bool started = worker->thread.start([worker, begin, end = m_workerEnd, sources = m_sources,
                                               folderPrefix = m_folderPrefix, output, articleTemplate = m_template,
                                               settings = m_settings, counter = m_prefixCounter, lookup = m_lookup] {
        worker->run(sources, begin, end, folderPrefix, articleTemplate, settings, counter, output, lookup);
    });
    if (!started) {
        m_worker.reset(); // no thread to be had: the run reads on its own thread
        m_workerEnd = 0;
    }
}

PreparedArticles::~PreparedArticles()
{
    if (m_worker) {
        m_worker->finish();
    }
}

const PreparedArticle& PreparedArticles::takeNext()
{
    if (m_worker && m_next < m_workerEnd) {
        if (const PreparedArticle* made = m_worker->take()) {
            ++m_next;
            return *made;
        }
    }
    if (m_worker) {
        // The worker made every article before this one and has ended: go on where it left off.
        m_prefixCounter = m_worker->counterAfterLast();
        m_worker->finish();
        m_worker.reset();
    }
    m_current = prepareArticleGuarded(std::as_const(m_sources)[m_next++], m_folderPrefix, m_template, m_settings,
                                      m_prefixCounter, &m_host, &m_lookup);
    if (m_startWorkerLater && !m_current.recorded && m_next < m_workerEnd) {
        m_startWorkerLater = false;
        startWorker(m_next);
    }
    return m_current;
}

PreparedArticle prepareArticleGuarded(const QString& source, const QString& folderPrefix,
                                      const ArticleTemplate& articleTemplate, const ProjectSettings& settings,
                                      int& prefixCounter, MessageHost* host, const RecordLookup* lookup,
                                      const FileLook* sourceLook) noexcept
{
    try {
        return prepareArticle(source, folderPrefix, articleTemplate, settings, prefixCounter, host, lookup, sourceLook);
    } catch (const std::bad_alloc&) {
        return unreadableArticle(source, QStringLiteral("not enough memory to read it"));
    } catch (const std::exception& e) {
        return unreadableArticle(source, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return unreadableArticle(source, QStringLiteral("it could not be read"));
    }
}

bool PreparedArticles::readsAhead() const
{
    return m_worker != nullptr;
}
