#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What went wrong in the last failed call: a message for the user, and whether trying again later may
// succeed (a lost connection, a time-out, a server that is busy) or not (a refusal that will repeat).
struct RemoteFailure
{
    QString message;
    bool mayPass = false;
    // The server's certificate or host key was refused: a sign that someone may be in between, never
    // a mere limit on sessions.
    bool peerDistrusted = false;
};

// The account a remote folder is reached with: what the upload record of that folder is kept under.
struct RemoteAccount
{
    QString host;
    int port = 0;
    QString user;
};

// What the server is known to do.
struct RemoteAbilities
{
    // A rename onto an existing name replaces that file in one step. When not known, a rename refused
    // for good may mean the server will not replace a file, and the safe put removes the old file
    // right before renaming again.
    bool renameReplaces = false;
};

// How a rename went.
enum class RemoteRename
{
    Renamed,
    Refused,      // refused for good, on a session that goes on (the target may exist)
    Unsupported,  // the server cannot rename at all
    Failed,       // a passing refusal, or the session was lost
    SourceRefused // the file to rename was refused for good (missing, not allowed), on a session that
                  // goes on: says nothing of the target, nor of renaming other files
};

// One session on one folder of a server: everything publishing a site needs of a protocol. The policy
// above it (the safe put, what needs sending, retries, the upload record) is the same for every
// protocol. Names are file names inside the folder. Every failing call returns false (or -1, or
// nothing) and leaves its failure in failure().
class RemoteFolder
{
public:
    virtual ~RemoteFolder() = default;

    virtual RemoteAccount account() const = 0;
    // The other end as messages name it ("FTP server host:port").
    virtual QString peer() const = 0;
    virtual RemoteAbilities abilities() const = 0;

    // Connects, logs in and changes into directory (empty: where the log-in leaves the session).
    [[nodiscard]] virtual bool open(const QString& directory) = 0;
    // True while the session can take commands.
    virtual bool isOpen() = 0;
    // Ends the session (politely when it can).
    virtual void close() = 0;

    // The plain files of the folder and their sizes; nothing when the folder cannot be listed (isOpen()
    // tells whether the session survived).
    virtual std::optional<QHash<QString, qint64>> list() = 0;
    // Stores bytes under name, creating or replacing the file.
    [[nodiscard]] virtual bool put(const QByteArray& bytes, const QString& name) = 0;
    // The size of a file; -1 when it is missing, or the server does not tell (check isOpen()).
    virtual qint64 size(const QString& name) = 0;
    virtual RemoteRename rename(const QString& from, const QString& to) = 0;
    [[nodiscard]] virtual bool remove(const QString& name) = 0;

    // How many pages a session may store before their sizes are asked for and their renames sent, each
    // group at once (1: one page at a time). More than 1 only where those commands can go in one
    // write, so that a group's sizes, and then its renames, cost one round trip.
    virtual int pagesPerGroup() const { return 1; }
    // size() of each name, in order; after a loss the rest are -1.
    virtual std::vector<qint64> sizes(const QStringList& names)
    {
        std::vector<qint64> sizes;
        for (const QString& name : names) {
            sizes.push_back(isOpen() ? size(name) : -1);
        }
        return sizes;
    }
    // rename() of each pair, in order; after a loss the rest are Failed.
    virtual std::vector<RemoteRename> renames(const QList<QPair<QString, QString>>& fromTo)
    {
        std::vector<RemoteRename> outcomes;
        for (const auto& [from, to] : fromTo) {
            outcomes.push_back(isOpen() ? rename(from, to) : RemoteRename::Failed);
        }
        return outcomes;
    }

    virtual RemoteFailure failure() const = 0;
};
