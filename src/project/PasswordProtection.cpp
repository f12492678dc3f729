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

namespace {

// Whether a stored value has the form of a protected password (Base64 of at least a nonce and a tag).
bool hasProtectedShape(const QByteArray& storedValue)
{
    // Both protected forms (a secret box with a 24-byte nonce and a 16-byte tag; a system data
    // protection blob) are at least 40 bytes.
    constexpr qsizetype SmallestProtectedBytes = 40;
    const auto decoded = QByteArray::fromBase64Encoding(storedValue, QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() >= SmallestProtectedBytes && storedValue.size() % 4 == 0;
}

} // namespace

bool passwordUnreadableHere(const QByteArray& storedValue, const QByteArray& mark)
{
    if (storedValue.isEmpty()) {
        return false;
    }
    // Files from before the marks, and marks left stale by such a version re-protecting a new password,
    // cannot say what a value is; its shape does. Sending a foreign value, or protecting it again at the
    // next save, would lose the owner's password, whereas a plain one refused only has to be typed again.
    if (mark != protectedValueMark(storedValue) && !hasProtectedShape(storedValue)) {
        return false;
    }
    return unprotectPassword(storedValue) == CodePage::decode(storedValue);
}

QString unreadablePasswordMessage(const QString& which)
{
    return QStringLiteral("The %1 saved in this project cannot be decrypted for this user account (the project was "
                          "saved under another account or on another computer). Type the password again on the "
                          "Configure FTP page and save the project.")
        .arg(which);
}
