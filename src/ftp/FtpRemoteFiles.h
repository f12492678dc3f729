#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class FtpControlConnection;

// Single commands on files of the current remote directory, and the safe store built from them.
// Every failure leaves its message in the control connection.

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

// How pages reach their names on one server.
enum class FtpStoreMode
{
    ViaTemporaryName, // store as NAME.quorvel-part, then rename onto NAME
    Direct            // the server cannot rename: store straight under NAME
};

// The suffix of the temporary names; no visitor asks for such a file.
QString FtpPartSuffix();

// Puts the local file (of localSize bytes) under remoteName so that remoteName is, at every moment,
// either the old complete file or the new complete one: it is stored under a temporary name in the
// same directory, its size checked (where the server answers SIZE), and renamed onto remoteName. A
// server that refuses to rename over a file gets the old file removed right before the rename; one
// that refuses RNFR / RNTO altogether switches *mode to Direct (told once through notice) and the file
// is stored directly from then on. A failed attempt removes its temporary file while the connection
// lasts. On failure *failureCode is the code of the reply that ended the attempt (0: none came).
[[nodiscard]] bool FtpStoreSafely(FtpControlConnection& control, bool passive, const QString& localPath,
                                  qint64 localSize, const QString& remoteName, FtpStoreMode* mode,
                                  const std::function<void(const QString&)>& notice, int* failureCode);
