#pragma once

#include "FileIdentity.h"
#include "PublishSessions.h"
#include "RemoteFolder.h"
#include "SafePut.h"
#include "UploadRecord.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// When a file that may already be on the server is sent.
enum class SendWhen
{
    Always,
    MissingOrSizeDiffers, // the server lacks it or holds another size (a page cut short is repaired)
    Changed               // as above, or its content differs from what this program last sent there (UploadRecord)
};

struct PublishFile
{
    QString localPath;
    QString remoteName; // in the remote folder
    SendWhen when = SendWhen::Always;
    // Files of a later stage go once every file of the earlier ones is in place (or failed), so that no
    // page links to one not yet there: article pages, then directory pages, then what links to them.
    int stage = 0;
};

// How far a send() is, after each file.
struct PublishProgress
{
    int done = 0;  // files sent, found unchanged or failed
    int total = 0; // files of this send()
    double filesPerSecond = 0;
    int secondsLeft = -1; // -1: not known yet
};

struct PublishOptions
{
    // The project the files belong to; it names the upload record. Empty: no record is read or kept
    // (SendWhen::Changed then sends every file).
    QString projectPath;
    // Retries, a server that cannot rename, leftovers removed: lines for the user, no failures.
    std::function<void(const QString& line)> log;
    // Before each file: its name, its number from 1 and the number of files of this send().
    std::function<void(const QString& remoteName, int number, int count)> progress;
    // Asked before each file: true ends the send there (a person pressed Stop).
    std::function<bool()> stopRequested;
    // After each file (see PublishProgress).
    std::function<void(const PublishProgress&)> transferred;
    // The pauses before the second, third and fourth try of a transfer that failed for a passing cause.
    QList<int> retryPausesMs{1000, 2000, 4000};
    // Sessions that share the pages, the folder given to the publisher first: with more than one and
    // moreSessions set, pages go on that many sessions at once, each made by moreSessions on a thread
    // of its own (the given folder then only lists and closes). A server far away is then reached in a
    // fraction of the time; a server that refuses some is used with those it accepts.
    int sessions = 1;
    RemoteFolderFactory moreSessions;
    // The conversation and notices of the sessions moreSessions made, each conversation line tagged with
    // its session; called on the thread that called send().
    std::function<void(const QString& line)> conversationLog;
    std::function<void(const QString& line)> notice;
};

// Publishes local files into one remote folder without ever breaking the live site: every file goes
// up under a temporary name, is checked for size and renamed onto its name (PutSafely). A transfer that
// fails for a passing cause is tried again after reconnecting; a file refused for good is reported by
// name and the others still go. The remote folder is listed once (else each file's size is asked for)
// to decide which files need sending, and temporary files left by an earlier, broken upload are
// removed then. A passing failure that outlasted its tries ends that file only: the files after it go on
// a new session, and only a session that cannot be had again stops the send. The protocol is the
// folder's (RemoteFolder); the sessions that share the pages are SessionPool's.
//
//   FtpRemoteFolder folder(client);
//   Publisher publisher(folder, options);
//   ok = publisher.open(remoteDirectory) && publisher.send(files);
//   ok = publisher.close() && ok;  // saves the record, ends the session
class Publisher
{
public:
    Publisher(RemoteFolder& folder, PublishOptions options);
    ~Publisher();
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    // Opens the session in remoteDirectory (empty: the log-in directory), trying again like a transfer.
    // False with errorString().
    [[nodiscard]] bool open(const QString& remoteDirectory);
    // Goes on with the session open() opened, or opens it again when it was lost meanwhile (a server
    // that closed an idle session). False with errorString().
    [[nodiscard]] bool resume();
    // Sends what needs sending. False when any file could not be sent (failures() names each), or when
    // the server could no longer be reached (the files after that are named as not sent).
    bool send(const QList<PublishFile>& files);
    // Deletes files of this program's own that the site no longer has (numbered sitemaps after the site
    // shrank) from the remote folder, where they are. What cannot be deleted is noted in the log only:
    // nothing links to it any more.
    void removeWithdrawn(const QStringList& remoteNames);
    // Sends again each page the upload record holds that the server holds with another size than was
    // sent, when the page in localFolder is still of that size: a page that a failure left cut short on
    // the server is repaired without waiting for pages that need sending. A page the server lacks is left
    // alone (it may have been taken down on purpose). Only with a listing of the folder; without one
    // nothing is asked page by page. False as send().
    bool repairRecorded(const QString& localFolder);
    // Saves the upload record and ends the session. False when the record could not be written
    // (errorString() says why; the upload itself is not affected).
    bool close();

    // Every failure so far, one per line, each naming its file.
    QString errorString() const;
    const QStringList& failures() const { return m_failures; }
    // True once the server could not be reached again after a failure: later sends give up at once.
    bool unreachable() const { return m_unreachable; }
    int sentCount() const { return m_sent; }
    int unchangedCount() const { return m_unchanged; }

private:
    // One look at a local page: what it is (a link is followed) and, once asked for, its identity (none
    // for a link).
    struct LocalPage
    {
        FileLook look;
        bool link = false;
        std::optional<QByteArray> identity;
    };
    // A local page as far as it was read to decide: its bytes and their hash (empty: not read yet).
    struct LocalContent
    {
        QByteArray bytes;
        QByteArray hash;
    };

    // A file being sent, with what the record needs once it is in place.
    struct InFlight
    {
        PublishFile file;
        LocalPage local;
        QByteArray hash;
        qint64 size = 0;
    };
    // One send() under way.
    struct SendState
    {
        int total = 0;
        int done = 0;
        int sendingSeen = 0; // files found to need sending
        QElapsedTimer clock;
        std::map<qsizetype, InFlight> inFlight; // in the pool
    };

    bool openTryingAgain();
    void fileDone(SendState& state);
    bool prepare(const PublishFile& file, LocalPage* local, LocalContent* content, SendState& state);
    void sent(const PublishFile& file, LocalPage& local, const QByteArray& hash, qint64 size);
    void notSent(const PublishFile& file, const QString& why);
    bool startPool();
    void collect(SendState& state, int waitMs);
    void endPool();
    bool ensureConnected();
    LocalPage lookAt(const QString& localPath);
    const QByteArray& identityOf(const QString& localPath, LocalPage& page);
    bool needsSending(const PublishFile& file, LocalPage& local, LocalContent* content);
    qint64 remoteSize(const QString& name);
    // pages: the names being sent, for what an earlier version left (TidyRemoteLeftovers).
    void readListing(const QSet<QString>& pages = {});
    void sendHere(const PublishFile& file, LocalPage& local, const LocalContent& content);
    bool pauseBeforeRetry(int attempt, const QString& what, const QString& why);
    void note(const QString& line) const;

    RemoteFolder& m_folder;
    PublishOptions m_options;
    QString m_remoteDirectory;
    SharedPutMode m_putMode;
    std::unique_ptr<SessionPool> m_pool;
    int m_failedInARow = 0;    // pages whose passing failure outlasted their tries, one after another
    bool m_poolFailed = false; // no thread could be had: this send goes on one session
    std::optional<QHash<QString, qint64>> m_listing;
    bool m_listingTried = false;
    bool m_resumedIdle = false; // resume() went on with a session that had been idle
    UploadRecord m_record;
    IdentityRule m_identityRule;           // of the send under way: settled against its start
    QHash<QString, bool> m_trustedFolders; // Disk::trustsFileTimes of the local folders, asked once each
    QString m_lastFolder;                  // the folder of the last page whose identity was asked for
    bool m_lastFolderTrusted = false;
    bool m_unreachable = false;
    QStringList m_failures;
    int m_sent = 0;
    int m_unchanged = 0;
};
