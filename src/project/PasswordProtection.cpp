#include "PasswordProtection.h"

#include "CodePage.h"

QByteArray protectPassword(const QString& password)
{
    QByteArray value;
    QString error;
    if (!protectPassword(password, &value, &error)) {
        return {};
    }
    return value;
}

bool passwordUnreadableHere(const QByteArray& storedValue)
{
    // Both protected forms (a secret box with a 24-byte nonce and a 16-byte tag; a system data
    // protection blob) are at least 40 bytes.
    constexpr qsizetype SmallestProtectedBytes = 40;
    const auto decoded = QByteArray::fromBase64Encoding(storedValue, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < SmallestProtectedBytes || storedValue.size() % 4 != 0) {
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
