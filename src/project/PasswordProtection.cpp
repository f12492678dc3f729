/*
 * Builds the helpers shared by both platforms on the three-argument protectPassword and on
 * unprotectPassword, and ties each stored value to a short hash mark that tells protected values
 * from plain ones.
 */
#include "PasswordProtection.h"

#include "CodePage.h"

#include <QCryptographicHash>

QByteArray protectPassword(const QString& password)
{
    QByteArray value;
    QString error;
    if (!protectPassword(password, &value, &error)) {
        return {};
    }
    return value;
}

QByteArray protectedValueMark(const QByteArray& storedValue)
{
    return QCryptographicHash::hash(storedValue, QCryptographicHash::Sha256).toHex().left(8);
}

bool passwordUnreadableHere(const QByteArray& storedValue, const QByteArray& mark)
{
    if (storedValue.isEmpty() || mark != protectedValueMark(storedValue)) {
        return false;
    }
    // unprotectPassword falls back to the decoded stored text when it fails, so equality here
    // means that the value did not decrypt.
    return unprotectPassword(storedValue) == CodePage::decode(storedValue);
}

QString unreadablePasswordMessage(const QString& which)
{
    return QStringLiteral("The %1 saved in this project cannot be decrypted for this user account (the project was "
                          "saved under another account or on another computer). Type the password again on the "
                          "Configure FTP page and save the project.")
        .arg(which);
}
