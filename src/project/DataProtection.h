#pragma once

#include <cstdint>
#include <vector>

// The system's per-user data protection on Windows, in plain C++ without Qt, so that it can be
// cross-compiled and tested on its own (scripts/check-windows.sh). Only Windows builds compile it;
// PasswordProtection_win.cpp puts the Qt-facing functions on top.
namespace DataProtection {

using Bytes = std::vector<std::uint8_t>;

// Encrypts plain for the current user of this machine. entropy, when not empty, is a second secret
// that unprotectBytes must be given too. False with the system's error code in *systemError.
[[nodiscard]] bool protectBytes(const Bytes& plain, Bytes& protectedBytes, unsigned long* systemError,
                                const Bytes& entropy = {});

// The bytes protectBytes made, for the same user and entropy. Anything else (another user, other
// entropy, damaged bytes) gives false with the system's error code, and plain stays empty.
[[nodiscard]] bool unprotectBytes(const Bytes& protectedBytes, Bytes& plain, unsigned long* systemError,
                                  const Bytes& entropy = {});

// Overwrites the bytes with zeros in a way the compiler keeps, then empties the vector.
void wipe(Bytes& bytes);

} // namespace DataProtection
