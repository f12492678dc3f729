#include "DataProtection.h"

// windows.h must come before dpapi.h.
// clang-format off
#include <windows.h>
#include <dpapi.h>
// clang-format on

namespace {

// A view of bytes as the system's blob; the system never writes through an input blob.
DATA_BLOB blobOf(const DataProtection::Bytes& bytes)
{
    DATA_BLOB blob;
    blob.pbData = const_cast<BYTE*>(bytes.data());
    blob.cbData = static_cast<DWORD>(bytes.size());
    return blob;
}

// Copies a blob the system allocated into bytes and frees it (wiped first: it may hold a secret).
void takeSystemBlob(DATA_BLOB& blob, DataProtection::Bytes& bytes)
{
    bytes.assign(blob.pbData, blob.pbData + blob.cbData);
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
}

} // namespace

namespace DataProtection {

bool protectBytes(const Bytes& plain, Bytes& protectedBytes, unsigned long* systemError, const Bytes& entropy)
{
    DATA_BLOB in = blobOf(plain);
    DATA_BLOB extra = blobOf(entropy);
    DATA_BLOB out{};
    // The description is stored in the blob unencrypted: the program's name only.
    if (!CryptProtectData(&in, L"Quorvel", entropy.empty() ? nullptr : &extra, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        *systemError = GetLastError();
        protectedBytes.clear();
        return false;
    }
    takeSystemBlob(out, protectedBytes);
    return true;
}

bool unprotectBytes(const Bytes& protectedBytes, Bytes& plain, unsigned long* systemError, const Bytes& entropy)
{
    plain.clear();
    DATA_BLOB in = blobOf(protectedBytes);
    DATA_BLOB extra = blobOf(entropy);
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, entropy.empty() ? nullptr : &extra, nullptr, nullptr,
                            CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        *systemError = GetLastError();
        return false;
    }
    takeSystemBlob(out, plain);
    return true;
}

void wipe(Bytes& bytes)
{
    if (!bytes.empty()) {
        SecureZeroMemory(bytes.data(), bytes.size());
    }
    bytes.clear();
}

} // namespace DataProtection
