#pragma once

#include "RemoteFolder.h"
#include "SafePut.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class BackgroundThread;

// Where a session made for an upload sends its conversation and its notices. Called on the session's
// own thread.
struct SessionLogs
{
    std::function<void(const QString& line)> conversation;
    std::function<void(const QString& line)> notice;
};

// Makes one more session on the same account and folder as the upload's first (not open yet). Called on
// the thread that will use the session: a connection stays on the thread that made it.
using RemoteFolderFactory = std::function<std::unique_ptr<RemoteFolder>(const SessionLogs& logs)>;

// What the safe put keeps across the files of one upload (PutSession), shared by all its sessions: a
// server that cannot rename is found out once, and every session names its temporary files with the
// upload's one random part (pages never share a temporary name, and no session tidies another's away).
struct SharedPutMode
{
    std::atomic<bool> direct{false};
    std::atomic<bool> told{false};
    const QString randomPart = NewRandomPart(); // never changed: read by every session's thread
};

// What one page attempt on one session came to.
struct PageOutcome
{
    bool sent = false;
    QString failure;          // when not sent
    bool sessionLost = false; // the session could not be had again after the failure
};

// One page on one session: put safely, tried again after reconnecting while the failure may pass (the
// pauses of retryPausesMs). After a passing failure that outlasted the tries, the session is opened
// afresh for the pages after it, and only a session that cannot be had again is lost. While pages keep
// failing that way (*failedInARow counts them on this session), each later page is tried once, and the
// third in a row ends the session: a server that takes no page any more is not waited for page by page.
// triesDone: tries already spent on the page elsewhere (told, and paused after).
PageOutcome PutPageWithRetries(RemoteFolder& folder, const QString& directory, const QByteArray& bytes,
                               const QString& name, SharedPutMode& mode, const QList<int>& retryPausesMs,
                               int* failedInARow, const std::function<void(const QString&)>& log, int triesDone = 0);

// A page handed to the sessions, with what the caller keeps of it.
struct PageTask
{
    qsizetype index = 0; // in the caller's list
    QString name;
    QByteArray bytes;
};

// Several pages of one stage on one session (up to folder.pagesPerGroup()): each is stored under its
// temporary name, then the sizes of all are asked for at once, then the pages whose size matched are
// renamed at once. A page is renamed only after its own size was confirmed. Every page that did not
// reach its name that way (a drop, another size, a refused rename) goes through PutPageWithRetries
// from the start, as it would alone: the same retries, refusals and messages. Outcomes in the order of
// tasks; none for the pages not tried because the session was lost before them.
std::vector<std::optional<PageOutcome>> PutPagesWithRetries(RemoteFolder& folder, const QString& directory,
                                                            const std::vector<PageTask>& tasks, SharedPutMode& mode,
                                                            const QList<int>& retryPausesMs, int* failedInARow,
                                                            const std::function<void(const QString&)>& log);

struct PageResult
{
    qsizetype index = 0;
    PageOutcome outcome;
};

// Several sessions, each on a thread of its own, sharing the pages given to submit(). Session 1 opens
// first (tried again like any open); the others open once it is in, and a session the server refuses
// (a limit on sessions per account) is done without, said once. Results and log lines come back to the
// caller's thread through take(), so that everything a user sees happens there.
class SessionPool
{
public:
    SessionPool(RemoteFolderFactory factory, int sessions, QString directory, QList<int> retryPausesMs,
                SharedPutMode& mode);
    // Ends every session after the page it is on.
    ~SessionPool();
    SessionPool(const SessionPool&) = delete;
    SessionPool& operator=(const SessionPool&) = delete;

    // False when no thread could be had: the caller sends on its own session.
    [[nodiscard]] bool start();

    void submit(PageTask task);
    // Tasks not yet taken by a session, handed back (a Stop, or no session left).
    std::vector<PageTask> withdraw();

    struct Events
    {
        std::vector<PageResult> results;
        QStringList log;          // for the user (retries, refused sessions)
        QStringList distrusted;   // later sessions refused over the server's certificate or host key
        QStringList notices;      // the sessions' notices (SessionLogs::notice)
        QStringList conversation; // each line tagged with its session
    };
    // Waits up to timeoutMs for something to report, then hands over all that came.
    Events take(int timeoutMs);
    // Pages given and not yet reported.
    int outstanding() const;
    // True once no session is left to take pages (none could be opened, or all were lost).
    bool exhausted() const;
    // Sessions open or opening.
    int liveSessions() const;
    // Why the first session could not be opened; empty when it was.
    QString openFailure() const;

private:
    void work(int session);
    bool openSession(int session, RemoteFolder& folder, const std::function<void(const QString&)>& log);
    void retire(int session);
    void addLog(const QString& line);

    RemoteFolderFactory m_factory;
    const int m_sessions;
    const QString m_directory;
    const QList<int> m_retryPausesMs;
    SharedPutMode& m_mode;

    mutable std::mutex m_mutex;
    std::condition_variable m_work;   // a task came, or the pool ends
    std::condition_variable m_events; // a result or a log line came
    std::condition_variable m_firstSettled;
    std::deque<PageTask> m_tasks;
    Events m_pending;
    int m_outstanding = 0;
    int m_live = 0;
    bool m_firstDone = false; // session 1 opened, or gave up
    bool m_firstOpened = false;
    bool m_refusalTold = false;
    QString m_openFailure;
    bool m_ending = false;
    std::vector<std::unique_ptr<BackgroundThread>> m_threads;
};
