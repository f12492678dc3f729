#pragma once

#include "FtpClient.h"
#include "UploadRecord.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <future>
#include <memory>
#include <optional>

class QThread;

// Connects, logs in, changes into the remote folder and reads its listing on a thread of its own, so
// that an upload after a build finds the session ready when the pages are: none of it depends on
// the pages. Nothing is said while it runs: the conversation and notices are kept and told when the
// upload takes the session over (FtpPublisher, PublishOptions::earlySession), in the order they
// came, exactly where the upload would have said them itself.
//
// The upload takes the session only when it is as good as one it would open itself: logged in, in
// the folder, the listing read, the connection still open and not idle for long. A log-in refused
// for good (a wrong password, a missing folder) is taken as the upload's first try, so the server sees
// the refused log-in only once. Anything else (an unreachable server, a time-out, a broken listing) is
// dropped without a word and the upload starts from the beginning as it always did, with its retries
// and messages. A session that is never taken (the build failed) is closed with QUIT, silently.
//
// The waits of the early try are capped at EarlyWaitCapMs (a time-out then only means "start again
// the usual way"). The cap leaves room for servers that answer a wrong password only after a pause
// (a few seconds is common), so that such a refusal is still taken as the first try. A session that
// is never taken gives up at once: the waits on its control connection end within a fraction of a
// second, so that a build that failed is not held up by a server that hangs.
//
// The upload record (UploadRecord) is read ahead as well when its path is given, on a thread of its
// own so that it adds nothing to the session's time: like the session, it does not depend on the
// pages. The upload takes it only while its file is still the one read.
//
// Made, handed over and destroyed on one thread (the connection is moved back to it).
class FtpEarlySession
{
public:
    static constexpr int EarlyWaitCapMs = 10000;
    // A session idle for longer than this when the upload starts is dropped (a build that waited
    // on a question): servers close idle sessions, and the listing would be old.
    static constexpr qint64 FreshForMs = 15000;

    // Starts at once with a copy of settings (its own log callbacks are not called). recordPath: the
    // upload record to read as well (UploadRecord::pathFor), empty for none.
    FtpEarlySession(const FtpClientSettings& settings, const QString& remoteDirectory,
                    const QString& recordPath = QString());
    ~FtpEarlySession();
    FtpEarlySession(const FtpEarlySession&) = delete;
    FtpEarlySession& operator=(const FtpEarlySession&) = delete;

    enum class HandOver
    {
        Taken,   // client holds the open session, *listing the folder's files
        Refused, // client holds the failed first try: errorString(), failureMayPass() tell about it
        Unused   // nothing to take: open a session as usual
    };
    // Waits for the early try to end and gives it to client when it fits (see the class comment):
    // the kept conversation and notices then go to client's own callbacks first. Only once.
    HandOver handOver(FtpClient& client, const QString& remoteDirectory,
                      std::optional<QHash<QString, qint64>>* listing);
    // Waits until the record is read and moves it into *record when it is the one at path and that
    // file has not changed since (UploadRecord::isCurrent); false otherwise (then load it). Only once.
    bool takeRecord(const QString& path, UploadRecord* record);

private:
    struct Line
    {
        bool notice = false; // else a line of the conversation
        QString text;
    };

    void run();
    bool fits(const FtpClient& client, const QString& remoteDirectory) const;
    void replayTo(FtpClient& client) const;
    void close();

    FtpClientSettings m_settings; // as given, for the comparison at hand-over
    QString m_remoteDirectory;
    std::future<UploadRecord> m_record;  // valid until taken: the record being read
    std::unique_ptr<FtpClient> m_client; // made and used on the thread until it ends
    bool m_loggedIn = false;
    std::optional<QHash<QString, qint64>> m_listing;
    QList<Line> m_lines;
    QElapsedTimer m_sinceDone;
    QThread* const m_home;             // the thread that made this session and takes it
    std::atomic<bool> m_giveUp{false}; // set by the destructor: the early try ends as soon as it can
    std::unique_ptr<QThread> m_thread;
};
