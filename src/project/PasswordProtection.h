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

// True when a stored value has the form of a protected password (Base64 of at least a nonce and a tag)
// but does not decrypt for this user: a project saved under another account or on another computer.
// unprotectPassword() then returns the stored text, which must not be sent as the password. A plain
// password written by hand is not taken for one (it would need 56 or more Base64 characters).
bool passwordUnreadableHere(const QByteArray& storedValue);

// The message for such a password; which names it ("FTP password", "proxy password").
QString unreadablePasswordMessage(const QString& which);
