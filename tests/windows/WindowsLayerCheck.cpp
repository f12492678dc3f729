// The Windows platform layer on its own, without Qt: cross-compiled and run under Wine by
// scripts/check-windows.sh (and runnable as it stands on Windows). Prints one line per failed check
// and exits 1 when any failed.

#include "DataProtection.h"
#include "WordAutomation.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <windows.h>

namespace {

int failures = 0;

void check(bool condition, const char* what)
{
    if (!condition) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

DataProtection::Bytes bytesOf(const std::string& text)
{
    return DataProtection::Bytes(text.begin(), text.end());
}

bool contains(const DataProtection::Bytes& haystack, const DataProtection::Bytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

void roundTrips(const DataProtection::Bytes& plain, const char* what)
{
    DataProtection::Bytes sealed;
    DataProtection::Bytes opened;
    unsigned long error = 0;
    check(DataProtection::protectBytes(plain, sealed, &error), what);
    check(!sealed.empty() && !contains(sealed, plain), "the protected bytes do not hold the plain bytes");
    check(DataProtection::unprotectBytes(sealed, opened, &error), what);
    check(opened == plain, what);
}

void checkProtection()
{
    // A password as the program stores it (UTF-16, with characters outside ASCII), and a long one.
    const std::wstring password = L"s3cret-\u00fc\u00df\u20ac";
    const auto* begin = reinterpret_cast<const std::uint8_t*>(password.data());
    roundTrips(DataProtection::Bytes(begin, begin + password.size() * sizeof(wchar_t)),
               "a UTF-16 password round-trips");
    roundTrips(DataProtection::Bytes(4000, 0x5a), "4000 bytes round-trip");

    const DataProtection::Bytes plain = bytesOf("password");
    const DataProtection::Bytes key = bytesOf("first key");
    DataProtection::Bytes sealed;
    DataProtection::Bytes opened;
    unsigned long error = 0;
    check(DataProtection::protectBytes(plain, sealed, &error, key), "protecting under a key works");
    check(DataProtection::unprotectBytes(sealed, opened, &error, key) && opened == plain,
          "unprotecting under the same key gives the bytes back");

    error = 0;
    opened = bytesOf("left over");
    check(!DataProtection::unprotectBytes(sealed, opened, &error, bytesOf("other key")),
          "unprotecting under another key fails");
    check(opened.empty() && error != 0, "a failed unprotect gives no bytes and a system error");
    check(!DataProtection::unprotectBytes(sealed, opened, &error), "unprotecting without the key fails");

    DataProtection::Bytes cutShort(sealed.begin(), sealed.begin() + sealed.size() / 2);
    check(!DataProtection::unprotectBytes(cutShort, opened, &error, key), "bytes cut short do not unprotect");
    check(!DataProtection::unprotectBytes(bytesOf("not a blob"), opened, &error), "random bytes do not unprotect");

    DataProtection::Bytes secret = bytesOf("wipe me");
    DataProtection::wipe(secret);
    check(secret.empty(), "wipe empties the bytes");
}

// Word is not installed under Wine (nor on most test machines): the conversion must fail with a
// cause, not crash or hang. Where Word is installed, a missing document fails the same way.
void checkWordWithoutDocument()
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring document = std::wstring(folder) + L"quorvel-no-such-document.doc";
    const std::wstring text = std::wstring(folder) + L"quorvel-no-such-document.txt";
    std::wstring cause;
    check(!WordAutomation::saveAsPlainText(document, text, &cause), "converting a missing document fails");
    if (!WordAutomation::isInstalled()) {
        check(cause == L"Microsoft Word is not installed", "without Word the cause says so");
    }
    check(!cause.empty(), "a failed conversion says why");
    std::printf("Word conversion failed as expected: %ls\n", cause.c_str());
}

} // namespace

int main()
{
    checkProtection();
    checkWordWithoutDocument();
    if (failures == 0) {
        std::printf("Windows platform layer: all checks passed\n");
    }
    return failures == 0 ? 0 : 1;
}
