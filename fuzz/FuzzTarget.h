#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

// One fuzz target is one function from bytes to nothing: it must not crash, hang or leak on any
// input, and it stops the process at once (FUZZ_CHECK) where a property of the code under test fails.
// The same source builds two ways:
// - with libFuzzer (QUORVEL_FUZZ=ON, clang): the function is LLVMFuzzerTestOneInput of its own program;
// - in the normal test build (QUORVEL_FUZZ_REPLAY): it registers under its name, and one replay
//   program feeds it every seed and every input that once failed (fuzz/corpus, fuzz/regressions).
using FuzzFunction = int (*)(const uint8_t* data, size_t size);

#if defined(QUORVEL_FUZZ_REPLAY)
bool registerFuzzTarget(const char* name, FuzzFunction function);
#define QUORVEL_FUZZ_TARGET(name)                                                                                      \
    static int fuzzOne_##name(const uint8_t* data, size_t size);                                                       \
    [[maybe_unused]] static const bool fuzzRegistered_##name = registerFuzzTarget(#name, &fuzzOne_##name);             \
    static int fuzzOne_##name(const uint8_t* data, size_t size)
#else
#define QUORVEL_FUZZ_TARGET(name)                                                                                      \
    static int fuzzOne_##name(const uint8_t* data, size_t size);                                                       \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                                            \
    {                                                                                                                  \
        return fuzzOne_##name(data, size);                                                                             \
    }                                                                                                                  \
    static int fuzzOne_##name(const uint8_t* data, size_t size)
#endif

// Stops the process with the failed condition: the fuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            fuzzCheckFailed(#condition, __FILE__, __LINE__);                                                           \
        }                                                                                                              \
    } while (false)

[[noreturn]] void fuzzCheckFailed(const char* condition, const char* file, int line);

namespace FuzzInput {

// The input as bytes (no copy: valid while the call lasts).
inline QByteArrayView bytes(const uint8_t* data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input cut into at most `parts` pieces at the separator line "\n--\n": seeds stay readable
// text, and the fuzzer still reaches every piece by inserting or removing the separator.
QByteArrayList split(QByteArrayView input, qsizetype parts);

// The first byte as option bits, and the rest; an empty input gives 0 and nothing.
struct Options
{
    unsigned bits = 0;
    QByteArrayView rest;
    bool has(unsigned bit) const { return (bits & (1u << bit)) != 0; }
};
Options options(QByteArrayView input);

// A path in this process's own temporary folder, for code that reads only from a file. The folder
// also serves as the data and configuration folder, so no target touches the user's files.
QString scratchPath(const QString& fileName);

} // namespace FuzzInput
