/*
 * Runs the early log-in on a worker thread started by the constructor and passes the result on by
 * joining that thread. run() fills the client, the flags, the listing and the kept lines without a
 * lock, so handOver() and the destructor wait for the thread before they read them. Only m_giveUp
 * is written while both threads run. The record travels through a separate future, so takeRecord()
 * and handOver() may come in either order.
 */
#include "FtpEarlySession.h"

#include <QThread>

namespace {

// Zero or less counts as no limit given and gets the cap: 30000 becomes 10000, 3000 stays, 0
// becomes 10000.
int cappedWait(int timeoutMs)
{
    return timeoutMs > 0 ? qMin(timeoutMs, FtpEarlySession::EarlyWaitCapMs) : FtpEarlySession::EarlyWaitCapMs;
}

// The settings that decide where and how the session was opened.
bool sameSession(const FtpClientSettings& a, const FtpClientSettings& b)
{
    return a.host == b.host && a.port == b.port && a.username == b.username && a.password == b.password &&
           a.passive == b.passive && a.proxyKind == b.proxyKind && a.proxyHost == b.proxyHost &&
           a.proxyPort == b.proxyPort && a.proxyUsername == b.proxyUsername && a.proxyPassword == b.proxyPassword &&
           a.encryption == b.encryption && a.trustedCertificate == b.trustedCertificate;
}

} // namespace

FtpEarlySession::FtpEarlySession(const FtpClientSettings& settings, const QString& remoteDirectory,
                                 const QString& recordPath)
    : m_settings(settings), m_remoteDirectory(remoteDirectory), m_home(QThread::currentThread())
{
    if (!recordPath.isEmpty()) {
        // Read when taken where no thread can be started.
        m_record = std::async(std::launch::async | std::launch::deferred, [recordPath] {
            UploadRecord record;
            record.load(recordPath);
            return record;
        });
    }
    // Started in the body, when the members that run() touches are initialised.
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->start();
}

FtpEarlySession::~FtpEarlySession()
{
    // Must be set before wait(), which would otherwise last as long as the capped waits of the
    // early try.
    m_giveUp = true; // also makes close() send QUIT without waiting for the answer
    if (m_thread) {
        m_thread->wait();
    }
    close();
}

void FtpEarlySession::run()
{
    // Made here, so that its sockets belong to this thread while it works.
    m_client = std::make_unique<FtpClient>();
    FtpClientSettings& early = m_client->settings();
    early = m_settings;
    early.connectTimeoutMs = cappedWait(m_settings.connectTimeoutMs);
    early.readTimeoutMs = cappedWait(m_settings.readTimeoutMs);
    early.conversationLog = [this](const QString& line) { m_lines.append({false, line}); };
    early.notice = [this](const QString& line) { m_lines.append({true, line}); };
    early.giveUp = &m_giveUp;
    // True means logged in and in the folder, so a missing folder leaves it false just as a wrong
    // password does. An empty directory means staying where the log-in ends.
    m_loggedIn = m_client->connectAndLogin() && !m_giveUp &&
                 (m_remoteDirectory.isEmpty() || m_client->changeDirectory(m_remoteDirectory));
    if (m_loggedIn && !m_giveUp) {
        m_listing = m_client->listFiles();
    }
    m_sinceDone.start();
    // Comes last, since this thread must not use the client once it belongs to the home thread.
    m_client->moveToThread(m_home); // the upload goes on on the thread that started this one
}

FtpEarlySession::HandOver FtpEarlySession::handOver(FtpClient& client, const QString& remoteDirectory,
                                                    std::optional<QHash<QString, qint64>>* listing)
{
    Q_ASSERT(QThread::currentThread() == m_home);
    // The pointer is reset below, so a second call ends here.
    if (!m_thread) {
        return HandOver::Unused;
    }
    m_thread->wait();
    m_thread.reset();
    if (!m_client || !sameSession(m_settings, client.settings()) || remoteDirectory != m_remoteDirectory) {
        close();
        return HandOver::Unused;
    }
    // A missing listing, a stale session or a dropped connection falls through to close() at the
    // end, because m_loggedIn rules out the refused case.
    if (m_loggedIn && m_listing && m_sinceDone.elapsed() <= FreshForMs && m_client->connectedAndQuiet()) {
        replayTo(client);
        client.takeSessionOf(*m_client);
        *listing = std::move(m_listing);
        m_client.reset();
        return HandOver::Taken;
    }
    if (!m_loggedIn && !m_client->failureMayPass()) {
        replayTo(client);
        client.takeSessionOf(*m_client);
        m_client.reset();
        return HandOver::Refused;
    }
    close();
    return HandOver::Unused;
}

bool FtpEarlySession::takeRecord(const QString& path, UploadRecord* record)
{
    Q_ASSERT(QThread::currentThread() == m_home);
    // Not valid when no path was given or the record was taken before. get() below waits for the
    // load, or runs it here if it was deferred.
    if (!m_record.valid()) {
        return false;
    }
    UploadRecord read = m_record.get();
    if (read.path() != path || !read.isCurrent()) {
        return false;
    }
    *record = std::move(read);
    return true;
}

void FtpEarlySession::replayTo(FtpClient& client) const
{
    const FtpClientSettings& settings = client.settings();
    for (const Line& line : m_lines) {
        const auto& tell = line.notice ? settings.notice : settings.conversationLog;
        if (tell) {
            tell(line.text);
        }
    }
}

void FtpEarlySession::close()
{
    Q_ASSERT(QThread::currentThread() == m_home);
    if (m_client && m_client->connected()) {
        m_client->disconnect(); // QUIT; its lines are not told either
    }
    // The client's callbacks append to m_lines, and member order alone would destroy that list
    // first. So the client goes here, and the lines, with those of QUIT, after it.
    m_client.reset();
    m_lines.clear();
}
