/*
 * Encrypts passwords through DataProtection and decrypts them again, with no key file of its own.
 * A password goes from UTF-16 bytes to a blob to Base64, and back in reverse. A stored value that
 * is not strict Base64, decodes to nothing or is refused by the system is returned as a plain
 * password.
 */
#include "CodePage.h"
#include "DataProtection.h"
#include "PasswordProtection.h"

// Stored form: Base64 of the data-protection blob of the UTF-16 password, made for the current user.

namespace {

DataProtection::Bytes utf16BytesOf(const QString& text)
{
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text.constData());
    // The range is counted in bytes, two for each QChar: "abc" gives 6 bytes, without a
    // terminator.
    return DataProtection::Bytes(begin, begin + text.size() * sizeof(QChar));
}

} // namespace

bool protectPassword(const QString& password, QByteArray* protectedValue, QString* error)
{
    if (password.isEmpty()) {
        protectedValue->clear();
        return true;
    }
    DataProtection::Bytes plain = utf16BytesOf(password);
    DataProtection::Bytes blob;
    unsigned long systemError = 0;
    const bool done = DataProtection::protectBytes(plain, blob, &systemError);
    // Wiped before the result is checked, so the clear bytes go on failure too.
    DataProtection::wipe(plain);
    if (!done) {
        *error = QStringLiteral("The password cannot be protected (system error %1).").arg(systemError);
        return false;
    }
    *protectedValue = QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size())).toBase64();
    return true;
}

QString unprotectPassword(const QByteArray& storedValue)
{
    const QString asPlain = CodePage::decode(storedValue);
    const auto decoded = QByteArray::fromBase64Encoding(storedValue, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        return asPlain;
    }
    const auto* begin = reinterpret_cast<const std::uint8_t*>(decoded.decoded.constData());
    const DataProtection::Bytes blob(begin, begin + decoded.decoded.size());
    DataProtection::Bytes plain;
    unsigned long systemError = 0;
    if (!DataProtection::unprotectBytes(blob, plain, &systemError)) {
        return asPlain;
    }
    // The byte count is halved back to characters, and the string takes its own copy, so plain can
    // be wiped next.
    const QString password(reinterpret_cast<const QChar*>(plain.data()), qsizetype(plain.size() / sizeof(QChar)));
    DataProtection::wipe(plain);
    return password;
}
