#include "PreparedArticles.h"

#include "CodePage.h"
#include "PageName.h"
#include "WordDocument.h"

#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// How far the worker may run ahead of the writes: enough to ride out a slow write, small enough
// that the pages waiting in memory stay about two megabytes; a full ring lets the worker sleep until
// half of it was taken, so it wakes about once per 64 articles.
constexpr std::size_t kReadAhead = 128;
// A waiting writer is woken when this many articles are ready (or the last one is).
constexpr std::size_t kWakeTaker = 8;

QString folderOf(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? QStringLiteral(".") : path.left(cut + 1);
}

// True when some article lies directly in the output folder, where the run's pages go. Folders are
// compared after resolving links, and without regard to case (a case-blind file system would see one
// folder); a folder that cannot be resolved does not exist and holds no article.
bool anyArticleInFolder(const QStringList& sources, const QString& outputFolder)
{
    const QString output = QFileInfo(outputFolder).canonicalFilePath();
    if (output.isEmpty()) {
        return false;
    }
    QSet<QString> folders;
    for (const QString& source : sources) {
        folders.insert(folderOf(source));
    }
    for (const QString& folder : std::as_const(folders)) {
        const QString resolved = QFileInfo(folder).canonicalFilePath();
        if (!resolved.isEmpty() && resolved.compare(output, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool worthReadingAhead(const QStringList& sources, const QString& outputFolder)
{
    if (sources.size() < 2 || qEnvironmentVariableIntValue("QUORVEL_BUILD_THREADS") == 1 ||
        QThread::idealThreadCount() < 2) {
        return false;
    }
    for (const QString& source : sources) {
        if (isWordDocument(source)) {
            return false;
        }
    }
    return !anyArticleInFolder(sources, outputFolder);
}

} // namespace

PreparedArticle prepareArticle(const QString& source, const QString& folderPrefix,
                               const ArticleTemplate& articleTemplate, const ProjectSettings& settings,
                               int& prefixCounter, MessageHost* host)
{
    PreparedArticle prepared;
    if (host) {
        prepared.read = ReadArticle(source, settings.chkNoDescription, *host, &prepared.entry, &prepared.error);
    } else {
        TextFile::Decoded text;
        prepared.read = TextFile::read(source, &text, &prepared.error)
                            ? parseArticle(source, text, settings.chkNoDescription, &prepared.entry, &prepared.error)
                            : ArticleReadResult::Unreadable;
    }
    if (prepared.read == ArticleReadResult::Ok) {
        MakePageName(prepared.entry, settings, prefixCounter);
        prepared.page = BuildArticlePage(articleTemplate, prepared.entry, settings);
        prepared.fileBytes = articlePageFileBytes(prepared.page, prepared.entry.WasUtf16);
        prepared.pageName = ExistingPages::nameOf(prepared.entry.PageName);
        prepared.encodedPageName = CodePage::encode(prepared.entry.PageName);
        prepared.pagePath = folderPrefix + prepared.entry.PageName;
    }
    return prepared;
}

// The thread that reads ahead, and a ring of articles it has made ready, in list order. Article i
// goes into place i % kReadAhead of the ring, which the worker fills only once the calling thread is done with
// what it held: the old article is then freed on the thread that made it, which keeps the memory
// allocator from passing blocks between threads. Each side wakes the other only when that one waits,
// and a full ring lets the worker sleep until half of it was taken: a wake-up for every article would
// cost more than the overlap gains.
struct PreparedArticles::Worker
{
    std::mutex mutex;
    std::condition_variable roomFreed;
    std::condition_variable articleReady;
    std::vector<PreparedArticle> ring = std::vector<PreparedArticle>(kReadAhead);
    std::size_t head = 0;  // the place of the next article to take, or of the one being written
    std::size_t count = 0; // places from head on that hold made articles (the one being written too)
    bool holding = false;  // the calling thread works with ring[head]
    bool workerWaits = false;
    bool takerWaits = false;
    bool stop = false;
    bool finished = false; // every article was made ready
    std::thread thread;

    void run(const QStringList& sources, const QString& folderPrefix, const ArticleTemplate& articleTemplate,
             const ProjectSettings& settings, int prefixCounter)
    {
        const qsizetype count = sources.size();
        for (qsizetype i = 0; i < count; ++i) {
            if (!waitForRoom()) {
                return;
            }
            ring[std::size_t(i) % kReadAhead] =
                prepareArticle(sources[i], folderPrefix, articleTemplate, settings, prefixCounter, nullptr);
            const std::lock_guard lock(mutex);
            ++this->count;
            finished = i + 1 == count;
            if (takerWaits && (finished || this->count >= kWakeTaker)) {
                articleReady.notify_one();
            }
        }
    }

    // False once the run stopped.
    bool waitForRoom()
    {
        std::unique_lock lock(mutex);
        if (count >= kReadAhead) {
            workerWaits = true;
            roomFreed.wait(lock, [this] { return stop || count <= kReadAhead / 2; });
            workerWaits = false;
        }
        return !stop;
    }

    const PreparedArticle& take()
    {
        std::unique_lock lock(mutex);
        if (holding) {
            head = (head + 1) % kReadAhead;
            --count;
            holding = false;
            if (workerWaits && count <= kReadAhead / 2) {
                roomFreed.notify_one();
            }
        }
        if (count == 0) {
            takerWaits = true;
            articleReady.wait(lock, [this] { return finished || count >= kWakeTaker; });
            takerWaits = false;
        }
        holding = true;
        return ring[head];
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
                                   MessageHost& host)
    : m_sources(sources), m_folderPrefix(folderPrefix), m_template(articleTemplate), m_settings(settings), m_host(host),
      m_prefixCounter(settings.Prefix)
{
    if (!worthReadingAhead(m_sources, folderPrefix)) {
        return;
    }
    // The code page is chosen once, on first use: choose it here, before a second thread can ask.
    (void)CodePage::isUtf8();
    m_worker = std::make_unique<Worker>();
    Worker* worker = m_worker.get();
    // The worker gets copies of its own: the calling thread may go on using (and detaching) its lists.
    worker->thread = std::thread([worker, sources = m_sources, folderPrefix = m_folderPrefix,
                                  articleTemplate = m_template, settings = m_settings, counter = m_prefixCounter] {
        worker->run(sources, folderPrefix, articleTemplate, settings, counter);
    });
}

PreparedArticles::~PreparedArticles()
{
    if (!m_worker) {
        return;
    }
    m_worker->finish();
}

const PreparedArticle& PreparedArticles::takeNext()
{
    if (m_worker) {
        return m_worker->take();
    }
    m_current = prepareArticle(std::as_const(m_sources)[m_next++], m_folderPrefix, m_template, m_settings,
                               m_prefixCounter, &m_host);
    return m_current;
}

bool PreparedArticles::readsAhead() const
{
    return m_worker != nullptr;
}
