#pragma once

#include <QByteArray>
#include <QString>

// Keeps the FTP and proxy passwords of a project file unreadable to other users: the password is
// encrypted for the current user (the system's per-user data protection on Windows, elsewhere a random
// key kept in the user's config folder) and stored as Base64 text. Passwords are never logged.

// The protected form of password, as Base64 text; an empty password stays empty. On failure (no key
// can be made or read) false, with a message that names the key file and the cause, never the password.
[[nodiscard]] bool protectPassword(const QString& password, QByteArray* protectedValue, QString* error);

// As above; an empty result when protection fails.
QByteArray protectPassword(const QString& password);

// The password a stored value holds. A value that does not decode and decrypt for this user is a plain
// password (older files, files edited by hand) and is returned as it stands, read in the code page.
QString unprotectPassword(const QByteArray& storedValue);

// A short check of a stored value (8 hexadecimal digits of its SHA-256), written beside each password
// saved protected. A matching check says the value was written protected by this program.
QByteArray protectedValueMark(const QByteArray& storedValue);

// True when a stored value was written protected but does not decrypt for this user: a project saved
// under another account or on another computer. Written protected means its mark matches, or, without a
// matching mark (older files, a mark left stale), it has the protected shape; a plain password written
// by hand is only taken for one when it is 56 or more Base64 characters. unprotectPassword() then
// returns the stored text, which must not be sent as the password.
bool passwordUnreadableHere(const QByteArray& storedValue, const QByteArray& mark);

// The message for such a password; which names it ("FTP password", "proxy password").
QString unreadablePasswordMessage(const QString& which);
