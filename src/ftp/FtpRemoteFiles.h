#pragma once

#include "FtpReply.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class FtpControlConnection;

// Single commands on files of the current remote directory. Every failure leaves its message in the
// control connection.

// SIZE; the size on 213, else -1 (also when the connection failed: see control.isOpen()).
qint64 FtpRemoteSize(FtpControlConnection& control, const QString& remoteName);

// DELE; 250 (or 200) accepted.
[[nodiscard]] bool FtpRemoveFile(FtpControlConnection& control, const QString& remoteName);

// What FEAT says of MLST: the facts its listings can give ("type*;size*;modify*;", a star on those
// given unasked), empty when it names none; nothing when FEAT does not list MLST (a server without FEAT
// lists nothing).
std::optional<QString> FtpMlstFacts(FtpControlConnection& control);

// OPTS MLST for the two facts a listing is read for, type and size, when the server offers both and
// would give more unasked: it then looks up and sends less for every file (a third of the bytes, and
// less of the server's time). Whatever the answer, the listing reads the facts that come. False only
// when the connection failed.
[[nodiscard]] bool FtpAskForListingFacts(FtpControlConnection& control, const QString& offeredFacts);

// The bytes of a listing command (MLSD or LIST) of the current directory over a data connection. Nothing
// on failure; *unknown is set when the server answered the command with 500, 502 or 504 (it lacks it).
std::optional<QByteArray> FtpRetrieveListing(FtpControlConnection& control, bool passive, const char* verb,
                                             bool* unknown);

// How a rename went.
enum class FtpRenameOutcome
{
    Renamed,
    Refused,      // refused for good (a 5xx reply to RNTO) on a connection that goes on: the target may exist
    Unsupported,  // the server does not know RNFR / RNTO (500, 502)
    Failed,       // a passing refusal, or the connection was lost
    SourceRefused // RNFR refused for good (550: missing, not allowed) on a connection that goes on
};

// RNFR from, then RNTO to. *code is the reply that decided the outcome (0: the connection was lost
// before it came). notice hears it when a peer answers only the first command of a write (the two then
// go one at a time for the rest of the session).
FtpRenameOutcome FtpRename(FtpControlConnection& control, const QString& from, const QString& to, int* code,
                           const std::function<void(const QString&)>& notice);
// The replies to an RNFR from + RNTO to already sent together (among others in one write), read as
// FtpRename reads them.
FtpRenameOutcome FtpRenameReplies(FtpControlConnection& control, const QString& from, const QString& to, int* code,
                                  const std::function<void(const QString&)>& notice);
// The size in a reply to SIZE: 213, else -1.
qint64 FtpSizeInReply(const std::optional<FtpReply>& reply);
