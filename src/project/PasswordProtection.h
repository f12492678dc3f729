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
// saved protected. A value whose check is beside it was written protected by this program; one edited
// by hand since, or never saved by it, has no matching check and is a plain password, whatever it
// looks like (a long random password can be valid Base64).
QByteArray protectedValueMark(const QByteArray& storedValue);

// True when a stored value was written protected (its mark matches) but does not decrypt for this
// user: a project saved under another account or on another computer. unprotectPassword() then
// returns the stored text, which must not be sent as the password.
bool passwordUnreadableHere(const QByteArray& storedValue, const QByteArray& mark);

// The message for such a password; which names it ("FTP password", "proxy password").
QString unreadablePasswordMessage(const QString& which);
