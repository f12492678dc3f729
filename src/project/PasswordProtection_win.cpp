#include "CodePage.h"
#include "PasswordProtection.h"

// windows.h must come before dpapi.h.
// clang-format off
#include <windows.h>
#include <dpapi.h>
// clang-format on

// Stored form: Base64 of the data-protection blob of the UTF-16 password, made for the current user.

bool protectPassword(const QString& password, QByteArray* protectedValue, QString* error)
{
    if (password.isEmpty()) {
        protectedValue->clear();
        return true;
    }
    DATA_BLOB in;
    in.pbData = reinterpret_cast<BYTE*>(const_cast<QChar*>(password.constData()));
    in.cbData = DWORD(password.size() * sizeof(QChar));
    DATA_BLOB out{};
    if (!CryptProtectData(&in, L"Quorvel", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        *error = QStringLiteral("The password cannot be protected (system error %1).").arg(GetLastError());
        return false;
    }
    *protectedValue = QByteArray(reinterpret_cast<const char*>(out.pbData), qsizetype(out.cbData)).toBase64();
    LocalFree(out.pbData);
    return true;
}

QString unprotectPassword(const QByteArray& storedValue)
{
    const QString asPlain = CodePage::decode(storedValue);
    auto decoded = QByteArray::fromBase64Encoding(storedValue, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        return asPlain;
    }
    DATA_BLOB in;
    in.pbData = reinterpret_cast<BYTE*>(decoded.decoded.data());
    in.cbData = DWORD(decoded.decoded.size());
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        return asPlain;
    }
    const QString password(reinterpret_cast<const QChar*>(out.pbData), qsizetype(out.cbData / sizeof(QChar)));
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return password;
}
