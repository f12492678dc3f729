#include "PublishSessions.h"

#include "BackgroundThread.h"
#include "TemporaryName.h"
#include "TextHelpers.h"

#include <QThread>

#include <utility>

namespace {

QString quotedPageName(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString retryLine(const QString& what, const QString& why, int pauseMs)
{
    return QStringLiteral("%1 failed (%2); trying again in %3 s.").arg(what, why).arg(pauseMs / 1000.0);
}

} // namespace

PageOutcome PutPageWithRetries(RemoteFolder& folder, const QString& directory, const QByteArray& bytes,
                               const QString& name, SharedPutMode& mode, const QList<int>& retryPausesMs,
                               int* failedInARow, const std::function<void(const QString&)>& log, int triesDone)
{
    constexpr int PagesFailingInARowEndingASession = 3;
    const qsizetype tries = *failedInARow > 0 ? 0 : retryPausesMs.size();
    const auto noticeOnce = [&](const QString& line) {
        if (!mode.told.exchange(true) && log) {
            log(line);
        }
    };
    for (int attempt = triesDone;; ++attempt) {
        RemoteFailure failure;
        if (folder.isOpen() || folder.open(directory)) {
            PutSession session{mode.direct ? PutMode::Direct : PutMode::ViaTemporaryName, mode.randomPart};
            const bool sent = PutSafely(folder, bytes, name, &session, noticeOnce, &failure);
            if (session.mode == PutMode::Direct) {
                mode.direct = true;
            }
            if (sent) {
                *failedInARow = 0;
                return {true, QString(), false};
            }
        } else {
            failure = folder.failure();
        }
        if (!failure.mayPass || attempt >= tries) {
            PageOutcome outcome{false, failure.message, false};
            // A fault that outlasted every try may be this session's own (a stalled data connection): the
            // pages after it go on a new one. A refusal of this one file leaves the session as it is.
            if (failure.mayPass) {
                folder.close();
                if (++*failedInARow >= PagesFailingInARowEndingASession) {
                    outcome.sessionLost = true;
                    return outcome;
                }
            }
            outcome.sessionLost = !folder.isOpen() && !folder.open(directory);
            return outcome;
        }
        const int pauseMs = qMax(0, retryPausesMs[attempt]);
        if (log) {
            log(retryLine(QStringLiteral("The upload of ") + quotedPageName(name), failure.message, pauseMs));
        }
        folder.close();
        QThread::msleep(ulong(pauseMs));
    }
}

std::vector<std::optional<PageOutcome>> PutPagesWithRetries(RemoteFolder& folder, const QString& directory,
                                                            const std::vector<PageTask>& tasks, SharedPutMode& mode,
                                                            const QList<int>& retryPausesMs, int* failedInARow,
                                                            const std::function<void(const QString&)>& log)
{
    std::vector<std::optional<PageOutcome>> outcomes(tasks.size());
    std::vector<bool> placed(tasks.size(), false);
    std::optional<std::size_t> triedOnce; // a page whose put in the group failed and was told
    // Only on a session that is in step, with temporary names, and not while pages keep failing on it.
    if (tasks.size() > 1 && !mode.direct && *failedInARow == 0 && folder.isOpen()) {
        std::vector<std::size_t> stored;
        QStringList parts;
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            if (TextHelpers::holdsLineBreak(tasks[i].name)) {
                continue; // refused, with its message, below
            }
            const QString part = TemporaryNameFor(tasks[i].name, mode.randomPart);
            if (!folder.put(tasks[i].bytes, part)) {
                // This page and the rest go one by one; a drop is told and waited out as it is alone.
                const RemoteFailure failure = folder.failure();
                if (failure.mayPass && !retryPausesMs.isEmpty()) {
                    const int pauseMs = qMax(0, retryPausesMs.first());
                    if (log) {
                        log(retryLine(QStringLiteral("The upload of ") + quotedPageName(tasks[i].name), failure.message,
                                      pauseMs));
                    }
                    folder.close();
                    QThread::msleep(ulong(pauseMs));
                    triedOnce = i;
                }
                break;
            }
            stored.push_back(i);
            parts.append(part);
        }
        const std::vector<qint64> sizes =
            stored.empty() || !folder.isOpen() ? std::vector<qint64>() : folder.sizes(parts);
        QList<QPair<QString, QString>> renames;
        std::vector<std::size_t> renamed;
        if (folder.isOpen() && sizes.size() == stored.size()) {
            for (std::size_t j = 0; j < stored.size(); ++j) {
                // A server that does not tell sizes, and a short file, go one by one.
                if (sizes[j] == tasks[stored[j]].bytes.size()) {
                    renames.append({parts[qsizetype(j)], tasks[stored[j]].name});
                    renamed.push_back(stored[j]);
                }
            }
        }
        if (!renames.isEmpty()) {
            const std::vector<RemoteRename> done = folder.renames(renames);
            for (std::size_t j = 0; j < renamed.size() && j < done.size(); ++j) {
                placed[renamed[j]] = done[j] == RemoteRename::Renamed;
            }
        }
    }
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (placed[i]) {
            *failedInARow = 0;
            outcomes[i] = PageOutcome{true, QString(), false};
        }
    }
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (placed[i]) {
            continue;
        }
        outcomes[i] = PutPageWithRetries(folder, directory, tasks[i].bytes, tasks[i].name, mode, retryPausesMs,
                                         failedInARow, log, triedOnce == i ? 1 : 0);
        if (outcomes[i]->sessionLost) {
            break; // the pages after it are not tried on a session that is gone
        }
    }
    return outcomes;
}

SessionPool::SessionPool(RemoteFolderFactory factory, int sessions, QString directory, QList<int> retryPausesMs,
                         SharedPutMode& mode)
    : m_factory(std::move(factory)), m_sessions(qMax(1, sessions)), m_directory(std::move(directory)),
      m_retryPausesMs(std::move(retryPausesMs)), m_mode(mode)
{
}

SessionPool::~SessionPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.clear();
        m_ending = true;
    }
    m_work.notify_all();
    m_firstSettled.notify_all();
    m_threads.clear(); // joins each
}

bool SessionPool::start()
{
    for (int session = 0; session < m_sessions; ++session) {
        auto thread = std::make_unique<BackgroundThread>();
        {
            std::lock_guard lock(m_mutex);
            ++m_live;
        }
        if (!thread->start([this, session] { work(session); })) {
            retire(session);
            if (session == 0) {
                return false;
            }
            break; // the sessions started so far share the pages
        }
        m_threads.push_back(std::move(thread));
    }
    return true;
}

void SessionPool::addLog(const QString& line)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending.log.append(line);
    }
    m_events.notify_all();
}

void SessionPool::retire(int session)
{
    {
        std::lock_guard lock(m_mutex);
        --m_live;
        if (session == 0 && !m_firstDone) {
            m_firstDone = true;
        }
    }
    m_firstSettled.notify_all();
    m_events.notify_all();
}

bool SessionPool::openSession(int session, RemoteFolder& folder, const std::function<void(const QString&)>& log)
{
    if (session > 0) {
        // The others log in once the first is in: a server that cannot be reached is tried by one
        // session, and a limit on sessions shows as a refusal of the later ones.
        {
            std::unique_lock lock(m_mutex);
            m_firstSettled.wait(lock, [this] { return m_firstDone || m_ending; });
            if (!m_firstOpened || m_ending) {
                return false;
            }
        }
        if (folder.open(m_directory)) {
            return true;
        }
        const RemoteFailure failure = folder.failure();
        std::lock_guard lock(m_mutex);
        if (failure.peerDistrusted) {
            // The first session trusted this server; a later one was shown another certificate or key.
            m_pending.distrusted.append(failure.message);
            return false;
        }
        if (!std::exchange(m_refusalTold, true)) {
            m_pending.log.append(
                QStringLiteral("%1 did not accept another session (%2); the upload goes on with the sessions it "
                               "accepted.")
                    .arg(folder.peer(), failure.message));
        }
        return false;
    }
    for (int attempt = 0;; ++attempt) {
        if (folder.open(m_directory)) {
            std::lock_guard lock(m_mutex);
            m_firstDone = m_firstOpened = true;
            break;
        }
        const RemoteFailure failure = folder.failure();
        if (!failure.mayPass || attempt >= m_retryPausesMs.size()) {
            std::lock_guard lock(m_mutex);
            m_openFailure = failure.message;
            m_firstDone = true;
            break;
        }
        const int pauseMs = qMax(0, m_retryPausesMs[attempt]);
        log(retryLine(QStringLiteral("The connection"), failure.message, pauseMs));
        folder.close();
        QThread::msleep(ulong(pauseMs));
    }
    m_firstSettled.notify_all();
    std::lock_guard lock(m_mutex);
    return m_firstOpened;
}

void SessionPool::work(int session)
{
    const QString tag = QStringLiteral("[%1] ").arg(session + 1);
    SessionLogs logs;
    logs.conversation = [this, tag](const QString& line) {
        {
            std::lock_guard lock(m_mutex);
            m_pending.conversation.append(tag + line);
        }
        m_events.notify_all();
    };
    logs.notice = [this](const QString& line) {
        {
            std::lock_guard lock(m_mutex);
            m_pending.notices.append(line);
        }
        m_events.notify_all();
    };
    const auto log = [this](const QString& line) { addLog(line); };
    std::unique_ptr<RemoteFolder> folder = m_factory(logs);
    if (folder && openSession(session, *folder, log)) {
        int failedInARow = 0;
        for (;;) {
            // The caller hands out one stage at a time, so a group never holds pages of two stages.
            std::vector<PageTask> tasks;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [this] { return m_ending || !m_tasks.empty(); });
                if (m_ending) {
                    break;
                }
                const std::size_t group = std::size_t(qMax(1, folder->pagesPerGroup()));
                while (!m_tasks.empty() && tasks.size() < group) {
                    tasks.push_back(std::move(m_tasks.front()));
                    m_tasks.pop_front();
                }
                if (tasks.empty()) {
                    break;
                }
            }
            const std::vector<std::optional<PageOutcome>> outcomes =
                PutPagesWithRetries(*folder, m_directory, tasks, m_mode, m_retryPausesMs, &failedInARow, log);
            bool lost = false;
            {
                std::lock_guard lock(m_mutex);
                // Pages not tried go back for the other sessions, first in line as they were.
                for (std::size_t i = tasks.size(); i-- > 0;) {
                    if (!outcomes[i]) {
                        m_tasks.push_front(std::move(tasks[i]));
                    }
                }
                for (std::size_t i = 0; i < tasks.size(); ++i) {
                    if (outcomes[i]) {
                        lost = lost || outcomes[i]->sessionLost;
                        m_pending.results.push_back(PageResult{tasks[i].index, *outcomes[i]});
                        --m_outstanding;
                    }
                }
            }
            m_events.notify_all();
            m_work.notify_all();
            if (lost) {
                break;
            }
        }
        folder->close();
    }
    folder.reset(); // its connection goes on the thread that made it
    retire(session);
}

void SessionPool::submit(PageTask task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        ++m_outstanding;
    }
    m_work.notify_one();
}

std::vector<PageTask> SessionPool::withdraw()
{
    std::lock_guard lock(m_mutex);
    std::vector<PageTask> tasks(std::make_move_iterator(m_tasks.begin()), std::make_move_iterator(m_tasks.end()));
    m_tasks.clear();
    m_outstanding -= int(tasks.size());
    return tasks;
}

SessionPool::Events SessionPool::take(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    m_events.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        return !m_pending.results.empty() || !m_pending.log.isEmpty() || !m_pending.distrusted.isEmpty() ||
               !m_pending.notices.isEmpty() || !m_pending.conversation.isEmpty() || m_live == 0;
    });
    return std::exchange(m_pending, Events());
}

int SessionPool::outstanding() const
{
    std::lock_guard lock(m_mutex);
    return m_outstanding;
}

bool SessionPool::exhausted() const
{
    std::lock_guard lock(m_mutex);
    return m_live == 0;
}

int SessionPool::liveSessions() const
{
    std::lock_guard lock(m_mutex);
    return m_live;
}

QString SessionPool::openFailure() const
{
    std::lock_guard lock(m_mutex);
    return m_openFailure;
}
