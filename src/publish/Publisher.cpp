#include "Publisher.h"

#include "Disk.h"
#include "RemoteLeftovers.h"

#include <QCryptographicHash>
#include <QThread>

#include <algorithm>
#include <utility>

namespace {

QString quotedName(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The whole file, with a message naming it and the cause when it cannot be read.
bool readLocalFile(const QString& path, QByteArray* bytes, QString* error)
{
    QString cause;
    if (!Disk::current().read(path, bytes, &cause)) {
        *error = QStringLiteral("Could not read %1 for upload: %2").arg(path, cause);
        return false;
    }
    return true;
}

} // namespace

Publisher::Publisher(RemoteFolder& folder, PublishOptions options) : m_folder(folder), m_options(std::move(options)) {}

Publisher::~Publisher()
{
    endPool();
    m_folder.close();
}

void Publisher::note(const QString& line) const
{
    if (m_options.log) {
        m_options.log(line);
    }
}

bool Publisher::open(const QString& remoteDirectory)
{
    m_remoteDirectory = remoteDirectory;
    m_unreachable = false;
    if (!m_options.projectPath.isEmpty()) {
        const RemoteAccount account = m_folder.account();
        m_record.load(
            UploadRecord::pathFor(m_options.projectPath, account.host, account.port, account.user, remoteDirectory));
    }
    return openTryingAgain();
}

bool Publisher::resume()
{
    if (m_pool && !m_pool->exhausted()) {
        return true; // each of its sessions opens again when it finds itself closed
    }
    endPool();
    m_resumedIdle = m_folder.isOpen();
    return m_resumedIdle || openTryingAgain();
}

bool Publisher::openTryingAgain()
{
    for (int attempt = 0;; ++attempt) {
        if (m_folder.open(m_remoteDirectory)) {
            return true;
        }
        const RemoteFailure failure = m_folder.failure();
        if (!failure.mayPass || !pauseBeforeRetry(attempt, QStringLiteral("The connection"), failure.message)) {
            m_failures.append(failure.message);
            m_unreachable = true;
            return false;
        }
    }
}

// Waits before the next try, or false when the tries are used up.
bool Publisher::pauseBeforeRetry(int attempt, const QString& what, const QString& why)
{
    if (attempt >= m_options.retryPausesMs.size()) {
        return false;
    }
    const int pauseMs = m_options.retryPausesMs[attempt];
    note(QStringLiteral("%1 failed (%2); trying again in %3 s.").arg(what, why).arg(pauseMs / 1000.0));
    m_folder.close();
    QThread::msleep(ulong(qMax(0, pauseMs)));
    return true;
}

bool Publisher::ensureConnected()
{
    return m_folder.isOpen() || m_folder.open(m_remoteDirectory);
}

void Publisher::readListing(const QSet<QString>& pages)
{
    m_listingTried = true;
    if (!ensureConnected()) {
        return;
    }
    m_listing = m_folder.list();
    // A session kept idle (through a scheduled turn's rebuild) may have died unseen, without the server
    // closing it: its first command finds out. One listing more on a fresh session then spares asking
    // for the size of every page.
    if (!m_listing && std::exchange(m_resumedIdle, false) && !m_folder.isOpen() && openTryingAgain()) {
        m_listing = m_folder.list();
    }
    if (!m_listing) {
        note(m_folder.failure().message + QStringLiteral(" Asking for the size of each file instead."));
        return;
    }
    // Temporary files of an upload that was cut off (a killed program, a lost connection).
    TidyRemoteLeftovers(m_folder, &*m_listing, pages, m_options.log);
}

qint64 Publisher::remoteSize(const QString& name)
{
    if (!m_listingTried) {
        readListing();
    }
    if (m_listing) {
        return m_listing->value(name, -1);
    }
    return ensureConnected() ? m_folder.size(name) : -1;
}

Publisher::LocalPage Publisher::lookAt(const QString& localPath)
{
    LocalPage page;
    page.look = Disk::current().look(localPath);
    if (page.look.kind == FileLook::Kind::Link) {
        page.link = true;
        page.look = Disk::current().look(localPath, Disk::Links::Followed); // sent as what it leads to
    }
    return page;
}

// Pages come folder by folder: the folder's trust is asked of the disk once.
const QByteArray& Publisher::identityOf(const QString& localPath, LocalPage& page)
{
    if (!page.identity) {
        const qsizetype slash = localPath.lastIndexOf(u'/');
        const QStringView folder =
            slash < 0 ? QStringView(u".") : QStringView(localPath).first(qMax<qsizetype>(slash, 1));
        if (folder != m_lastFolder) {
            m_lastFolder = folder.toString();
            auto trusted = m_trustedFolders.constFind(m_lastFolder);
            if (trusted == m_trustedFolders.cend()) {
                trusted = m_trustedFolders.insert(m_lastFolder, trustsFileTimes(m_lastFolder));
            }
            m_lastFolderTrusted = *trusted;
        }
        IdentityRule rule = m_identityRule;
        rule.trustedFolder = m_lastFolderTrusted;
        page.identity = page.link ? QByteArray() : fileIdentity(page.look, rule);
    }
    return *page.identity;
}

bool Publisher::needsSending(const PublishFile& file, LocalPage& local, LocalContent* content)
{
    const qint64 size = local.look.size;
    if (file.when == SendWhen::Always || remoteSize(file.remoteName) != size) {
        return true;
    }
    if (file.when == SendWhen::MissingOrSizeDiffers) {
        return false;
    }
    // The identity was taken before the content is read: a write while it is read changes it.
    if (m_record.matchesIdentity(file.remoteName, size, identityOf(file.localPath, local))) {
        return false;
    }
    QString ignored;
    if (!readLocalFile(file.localPath, &content->bytes, &ignored)) {
        return true; // sending it tells why
    }
    content->hash = QCryptographicHash::hash(content->bytes, QCryptographicHash::Sha256).toHex();
    if (!m_record.matches(file.remoteName, size, content->hash)) {
        return true;
    }
    m_record.set(file.remoteName, size, content->hash, identityOf(file.localPath, local));
    return false;
}

// A page is read whole before it goes: its hash is then of the bytes sent, and the record cannot take a
// page changed while it was sent for the page sent. Pages and the site's files are small. False when
// the file is not to be sent (unchanged, or it could not be read: both counted).
bool Publisher::prepare(const PublishFile& file, LocalPage* local, LocalContent* content, SendState& state)
{
    *local = lookAt(file.localPath);
    if (!local->look.isFile()) {
        m_failures.append(
            QStringLiteral("Could not upload %1: %2 does not exist.").arg(quotedName(file.remoteName), file.localPath));
        fileDone(state);
        return false;
    }
    if (!needsSending(file, *local, content)) {
        ++m_unchanged;
        fileDone(state);
        return false;
    }
    if (content->hash.isEmpty()) {
        // The identity was taken before the file is read: a change while it is sent shows at the next
        // upload.
        (void)identityOf(file.localPath, *local);
        QString readError;
        if (!readLocalFile(file.localPath, &content->bytes, &readError)) {
            m_failures.append(QStringLiteral("Could not upload %1: %2").arg(quotedName(file.remoteName), readError));
            m_record.forget(file.remoteName);
            fileDone(state);
            return false;
        }
        content->hash = QCryptographicHash::hash(content->bytes, QCryptographicHash::Sha256).toHex();
    }
    ++state.sendingSeen;
    return true;
}

void Publisher::sent(const PublishFile& file, LocalPage& local, const QByteArray& hash, qint64 size)
{
    ++m_sent;
    if (m_listing) {
        m_listing->insert(file.remoteName, size);
    }
    m_record.set(file.remoteName, size, hash, identityOf(file.localPath, local));
}

void Publisher::notSent(const PublishFile& file, const QString& why)
{
    m_failures.append(QStringLiteral("Could not upload %1: %2").arg(quotedName(file.remoteName), why));
    m_record.forget(file.remoteName);
}

void Publisher::fileDone(SendState& state)
{
    ++state.done;
    if (!m_options.transferred) {
        return;
    }
    PublishProgress progress;
    progress.done = state.done;
    progress.total = state.total;
    const double seconds = state.clock.elapsed() / 1000.0;
    if (seconds > 0) {
        progress.filesPerSecond = state.done / seconds;
        progress.secondsLeft = int((state.total - state.done) / progress.filesPerSecond + 0.5);
    }
    m_options.transferred(progress);
}

// On the caller's own session, tried again like a transfer.
void Publisher::sendHere(const PublishFile& file, LocalPage& local, const LocalContent& content)
{
    const PageOutcome outcome = PutPageWithRetries(m_folder, m_remoteDirectory, content.bytes, file.remoteName,
                                                   m_putMode, m_options.retryPausesMs, &m_failedInARow, m_options.log);
    if (outcome.sent) {
        sent(file, local, content.hash, content.bytes.size());
        return;
    }
    notSent(file, outcome.failure);
    m_unreachable = outcome.sessionLost;
}

// The caller's session has listed the folder and is closed: the pool's sessions take its place, so that
// no more sessions are asked of the server than the project allows.
bool Publisher::startPool()
{
    // Closed first: a server that counts sessions has let this one go before the pool's first logs in.
    m_folder.close();
    m_pool = std::make_unique<SessionPool>(m_options.moreSessions, m_options.sessions, m_remoteDirectory,
                                           m_options.retryPausesMs, m_putMode);
    if (!m_pool->start()) {
        m_pool.reset();
        m_poolFailed = true; // this session opens again for the next page
        return false;
    }
    return true;
}

void Publisher::endPool()
{
    m_pool.reset();
}

// Everything the pool's sessions reported, on this thread: lines for the user, then the files that
// came to an end.
void Publisher::collect(SendState& state, int waitMs)
{
    // Looked at first: once no session is left, this take holds every result there will be.
    const bool exhausted = m_pool->exhausted();
    SessionPool::Events events = m_pool->take(exhausted ? 0 : waitMs);
    if (m_options.conversationLog) {
        for (const QString& line : std::as_const(events.conversation)) {
            m_options.conversationLog(line);
        }
    }
    for (const QString& line : std::as_const(events.log)) {
        note(line);
    }
    // Not a session limit to work around: the upload fails with it, so that it is seen (and a
    // scheduled turn puts it into Errors.txt), though the pages went up on the trusted sessions.
    for (const QString& line : std::as_const(events.distrusted)) {
        m_failures.append(line);
    }
    for (const QString& line : std::as_const(events.notices)) {
        if (m_options.notice) {
            m_options.notice(line);
        } else {
            note(line);
        }
    }
    for (PageResult& result : events.results) {
        auto it = state.inFlight.find(result.index);
        if (it == state.inFlight.end()) {
            continue;
        }
        InFlight& page = it->second;
        if (result.outcome.sent) {
            sent(page.file, page.local, page.hash, page.size);
        } else {
            notSent(page.file, result.outcome.failure);
        }
        state.inFlight.erase(it);
        fileDone(state);
    }
    if (exhausted && !m_unreachable) {
        m_unreachable = true;
        if (!m_pool->openFailure().isEmpty()) {
            m_failures.append(m_pool->openFailure());
        }
    }
}

bool Publisher::send(const QList<PublishFile>& files)
{
    const qsizetype failuresBefore = m_failures.size();
    // A page counts as settled against the moment the send began.
    m_identityRule.nowMs = Disk::current().nowMs();
    if (!m_listingTried && !files.isEmpty() && !m_unreachable && !m_pool) {
        QSet<QString> pages;
        for (const PublishFile& file : files) {
            pages.insert(file.remoteName);
        }
        readListing(pages); // also when every file goes anyway: it clears leftovers of a broken upload
    }
    SendState state;
    state.total = int(files.size());
    state.clock.start();
    // Enough pages queued that no session waits for the next, also while each takes a group of pages
    // (RemoteFolder::pagesPerGroup, up to 8); pages not yet taken are withdrawn at a Stop.
    const std::size_t queueDepth = std::size_t(10 * qMax(1, m_options.sessions));
    const bool mayShare = m_options.sessions > 1 && m_options.moreSessions;
    qsizetype next = 0;
    bool stopped = false;
    for (;;) {
        if (m_pool) {
            collect(state, 0);
        }
        if (m_unreachable || next >= files.size()) {
            break;
        }
        if (m_options.stopRequested && m_options.stopRequested()) {
            stopped = true;
            break;
        }
        const PublishFile& file = files[next];
        // A later stage begins once every file of the earlier ones is in place.
        const bool stageWaits = next > 0 && file.stage != files[next - 1].stage && !state.inFlight.empty();
        if (m_pool && (stageWaits || state.inFlight.size() >= queueDepth)) {
            collect(state, 100);
            continue;
        }
        if (m_options.progress) {
            m_options.progress(file.remoteName, int(next + 1), int(files.size()));
        }
        ++next;
        LocalPage local;
        LocalContent content;
        if (!prepare(file, &local, &content, state)) {
            continue;
        }
        // The first page goes on the session that listed the folder: a send of one page opens no more.
        if (!m_pool && mayShare && !m_poolFailed && m_listing && state.sendingSeen > 1 && startPool()) {
            note(QStringLiteral("Uploading on up to %1 connections at once.").arg(m_options.sessions));
        }
        if (!m_pool) {
            sendHere(file, local, content);
            fileDone(state);
            continue;
        }
        const qint64 size = content.bytes.size();
        state.inFlight.emplace(next - 1, InFlight{file, local, content.hash, size});
        m_pool->submit({next - 1, file.remoteName, std::move(content.bytes)});
    }
    // What was handed out and not yet taken stays here; what a session took is awaited (a page is never
    // left half done), also after a Stop.
    // The first file not sent, and how many were not (other sessions may have sent later ones).
    qsizetype firstLeft = next;
    qsizetype left = files.size() - next;
    const auto giveUp = [&](qsizetype index) {
        state.inFlight.erase(index);
        firstLeft = qMin(firstLeft, index);
        ++left;
    };
    if (m_pool) {
        if (stopped || m_unreachable) {
            for (const PageTask& task : m_pool->withdraw()) {
                giveUp(task.index);
            }
        }
        while (!state.inFlight.empty()) {
            collect(state, 100);
            if (m_unreachable) {
                for (const PageTask& task : m_pool->withdraw()) {
                    giveUp(task.index);
                }
                // The collect that found no session left took every result: what is left never went.
                while (!state.inFlight.empty()) {
                    giveUp(state.inFlight.begin()->first);
                }
            }
        }
        if (m_pool->exhausted()) {
            endPool();
        }
    }
    if (stopped && firstLeft < files.size()) {
        m_failures.append(QStringLiteral("Stopped before %1.").arg(quotedName(files[firstLeft].remoteName)));
    } else if (m_unreachable && firstLeft < files.size()) {
        m_failures.append(QStringLiteral("Not uploaded: %1 and the %2 file(s) after it.")
                              .arg(quotedName(files[firstLeft].remoteName))
                              .arg(left - 1));
    }
    return m_failures.size() == failuresBefore;
}

void Publisher::removeWithdrawn(const QStringList& remoteNames)
{
    endPool(); // the caller's session deletes: no more sessions than asked for are open

    for (const QString& name : remoteNames) {
        if (m_unreachable || !ensureConnected()) {
            return;
        }
        if (m_listing && !m_listing->contains(name)) {
            continue;
        }
        if (m_folder.remove(name)) {
            note(QStringLiteral("Deleted \"%1\", which the site no longer has.").arg(name));
            if (m_listing) {
                m_listing->remove(name);
            }
        } else {
            note(QStringLiteral("\"%1\" could not be deleted: %2").arg(name, m_folder.failure().message));
        }
    }
}

bool Publisher::repairRecorded(const QString& localFolder)
{
    endPool(); // the caller's session lists

    const QHash<QString, UploadRecord::Entry>& recorded = m_record.entries();
    if (!m_listingTried && !m_unreachable) {
        readListing(QSet<QString>(recorded.keyBegin(), recorded.keyEnd()));
    }
    if (!m_listing) {
        return !m_unreachable;
    }
    QList<PublishFile> repairs;
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it) {
        // A page missing there may have been taken down on purpose: the next upload of the site decides.
        const qint64 remote = m_listing->value(it.key(), -1);
        if (remote < 0 || remote == it->size) {
            continue;
        }
        const QString local = localFolder + u'/' + it.key();
        const FileLook look = Disk::current().look(local, Disk::Links::Followed);
        if (look.isFile() && look.size == it->size) {
            repairs.append({local, it.key(), SendWhen::MissingOrSizeDiffers});
        }
    }
    std::sort(repairs.begin(), repairs.end(),
              [](const PublishFile& a, const PublishFile& b) { return a.remoteName < b.remoteName; });
    return send(repairs);
}

bool Publisher::close()
{
    endPool();
    m_folder.close();
    QString error;
    if (!m_record.save(&error)) {
        m_failures.append(error);
        return false;
    }
    return true;
}

QString Publisher::errorString() const
{
    return m_failures.join(QLatin1Char('\n'));
}
