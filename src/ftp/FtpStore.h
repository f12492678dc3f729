#pragma once

#include <QString>

class FtpControlConnection;
class QIODevice;

// STOR of what source holds (open for reading; sourceName names it in messages) under remoteName in
// the current remote directory, over a new data connection (passive or active). False with the message
// in the control connection, which stays usable unless the conversation fell out of step (a lost
// connection, or a server that never opened the data connection in active mode). A file that broke off
// while being sent is a failure even when the server reports it complete.
[[nodiscard]] bool FtpStoreFile(FtpControlConnection& control, bool passive, QIODevice& source,
                                const QString& sourceName, const QString& remoteName);
