#pragma once

#include "ArticleEntry.h"
#include "ArticlePage.h"
#include "ArticlePageRecord.h"
#include "ArticleReader.h"
#include "ArticleTemplate.h"
#include "ExistingPages.h"
#include "MessageHost.h"
#include "ProjectSettings.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What lets a run take articles from the record of the last build: the record as loaded (never changed
// while articles are prepared, so the worker may read it), and the pages that were in the output
// folder when the run began (an article whose page was not there is read and rendered at once, so
// that it can still be made ahead of its turn).
struct RecordLookup
{
    const LoadedArticlePageRecord* record = nullptr;
    ExistingPages pagesAtStart; // a copy: the run's own goes on changing
};

// One article made ready for writing: read, named and rendered (only read when it could not be).
struct PreparedArticle
{
    ArticleReadResult read = ArticleReadResult::Unreadable;
    ArticleEntry entry;
    ArticlePage page;
    QByteArray fileBytes; // what the page's file holds (articlePageFileBytes)
    ExistingPages::Name pageName;
    QByteArray encodedPageName; // the page's file name in the code page
    QString pagePath;           // the output folder's path with its separator, then the page's name
    QString error;              // names the file and the cause when read is not Ok
    int prefixBefore = 0;       // the prefix counter when the article was named
    int prefixAfter = 0;        // and after
    QByteArray sourceId;        // the article file's identity before it was read; empty when not kept
    // Set when the record holds the article as it is now: the article was not read and the page not
    // rendered (page.text and fileBytes are empty). Its turn decides whether the page file still holds
    // the page, and reads and renders the article when it does not.
    std::optional<LoadedArticlePageRecord::Entry> recorded;
};

// Reads the run's articles and makes their pages, in list order, while the run writes the pages
// before them. Making a page has no effect outside this object (it looks at the article, reads it and
// renders bytes, or finds it in the loaded record), so the run's questions, writes, messages and the
// new record stay on the calling thread in the order they always had; only the reading and rendering of later articles
// move ahead of them, on one worker thread a bounded number of articles ahead.
//
// The work stays on the calling thread, one article at a time when it is taken, where reading ahead
// could differ from reading in turn: a Word document (its conversion may warn through the host, and
// the batch of converted texts belongs to the calling thread), an article inside the output folder
// (an earlier page of the run could be written over it), a single core, or QUORVEL_BUILD_THREADS=1.
// From the first source that is a symbolic link into the output folder (or one that does not resolve
// yet) or no regular file (a FIFO, a device, a folder) on, the calling thread reads the rest in turn:
// an earlier page could be written over a link's target, and opening a FIFO could block the worker.
class PreparedArticles
{
public:
    // folderPrefix: the output folder with its trailing separator.
    // lookup.record: the last build's record, or nullptr; it must outlive this object.
    PreparedArticles(const QStringList& sources, const QString& folderPrefix, const ArticleTemplate& articleTemplate,
                     const ProjectSettings& settings, MessageHost& host, const RecordLookup& lookup = {});
    ~PreparedArticles(); // stops the worker and waits for it: at most the article it is reading
    PreparedArticles(const PreparedArticles&) = delete;
    PreparedArticles& operator=(const PreparedArticles&) = delete;

    // The next article of the list, in order; waits while the worker is still on it. The article
    // stays valid until the next call.
    const PreparedArticle& takeNext();

    // True when a worker thread reads ahead (for tests and the benchmark's figures).
    bool readsAhead() const;

private:
    struct Worker;
    void startWorker(qsizetype begin);

    QStringList m_sources;
    QString m_folderPrefix;
    ArticleTemplate m_template;
    ProjectSettings m_settings;
    MessageHost& m_host;
    RecordLookup m_lookup;
    int m_prefixCounter = 0;
    qsizetype m_next = 0;
    qsizetype m_workerEnd = 0;       // the worker reads the articles before this one; the calling thread the rest
    PreparedArticle m_current;       // without a worker
    bool m_startWorkerLater = false; // the worker starts at the first article the record does not hold
    std::unique_ptr<Worker> m_worker;
};

// Reads the article at source and, when it makes a page, names it (advancing prefixCounter as the
// settings say) and renders it. host hears a Word document's warning; nullptr for a text file read
// off the calling thread. With a record whose entry for this article and counter holds the article
// file's present identity, the article is taken from the record instead (see PreparedArticle).
// sourceLook: the look at the source the caller took already (Disk::look), else nullptr: one is taken
// when the record needs it.
PreparedArticle prepareArticle(const QString& source, const QString& folderPrefix,
                               const ArticleTemplate& articleTemplate, const ProjectSettings& settings,
                               int& prefixCounter, MessageHost* host, const RecordLookup* lookup = nullptr,
                               const FileLook* sourceLook = nullptr);

// prepareArticle with a failure (such as running out of memory on a huge file) turned into an
// unreadable article naming the cause, which ends the run there with its message, rather than ending
// the program. Every article of a run is made through it, on either thread.
PreparedArticle prepareArticleGuarded(const QString& source, const QString& folderPrefix,
                                      const ArticleTemplate& articleTemplate, const ProjectSettings& settings,
                                      int& prefixCounter, MessageHost* host, const RecordLookup* lookup = nullptr,
                                      const FileLook* sourceLook = nullptr) noexcept;
