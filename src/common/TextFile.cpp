#include "TextFile.h"

#include "CodePage.h"
#include "Disk.h"

#include <QDir>

#include <cstring>

namespace {

QString describe(const QString& path, const QString& cause)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), cause);
}

// UTF-16 text to a QString, cut at the first NUL. U+2028 and U+2029 become LF so that they still
// break lines in code pages that cannot hold them.
QString utf16ToString(const char* data, qsizetype byteCount, bool bigEndian)
{
    const qsizetype units = byteCount / 2; // an odd last byte is no character
    QString s(units, Qt::Uninitialized);
    QChar* out = s.data();
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    qsizetype n = 0;
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u =
            bigEndian ? char16_t((in[2 * i] << 8) | in[2 * i + 1]) : char16_t(in[2 * i] | (in[2 * i + 1] << 8));
        if (u == 0) {
            break;
        }
        out[n++] = (u == 0x2028 || u == 0x2029) ? QChar(u'\n') : QChar(u);
    }
    s.truncate(n);
    return s;
}

} // namespace

namespace TextFile {

Decoded decode(const QByteArray& fileBytes)
{
    Decoded d;
    const auto* b = reinterpret_cast<const unsigned char*>(fileBytes.constData());
    if (fileBytes.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        d.wasUtf16 = true;
        d.text = CodePage::encode(utf16ToString(fileBytes.constData() + 2, fileBytes.size() - 2, b[0] == 0xFE));
        return d;
    }
    // memchr must not be given the null pointer of an empty array, even with a length of 0.
    const void* nul = fileBytes.isEmpty() ? nullptr : std::memchr(fileBytes.constData(), 0, size_t(fileBytes.size()));
    d.text = nul ? fileBytes.left(static_cast<const char*>(nul) - fileBytes.constData()) : fileBytes;
    return d;
}

// True when one of the eight bytes in x is below 14 (a possible line break) or, in UTF-8, is 0xE2
// (the lead byte of U+2028/U+2029). Exact: no byte is missed.
static inline bool mayHoldBreak(quint64 x, bool utf8)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    if (((x - ones * 14) & ~x & highs) != 0) {
        return true;
    }
    const quint64 y = x ^ (ones * 0xE2);
    return utf8 && ((y - ones) & ~y & highs) != 0;
}

// The first position from p on whose eight-byte word may hold a line break (or the last few bytes):
// ordinary text is passed over a word at a time.
static inline const char* skipOrdinaryBytes(const char* p, const char* end, bool utf8)
{
    while (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if (mayHoldBreak(word, utf8)) {
            break;
        }
        p += 8;
    }
    return p;
}

// Calls onLine(begin, end) for each line of the text.
template <typename OnLine> static void forEachLine(QByteArrayView text, bool utf8, OnLine onLine)
{
    const char* p = text.data();
    const char* end = p + text.size();
    if (const void* nul = text.isEmpty() ? nullptr : std::memchr(p, 0, size_t(text.size()))) {
        end = static_cast<const char*>(nul);
    }
    const char* lineStart = p;
    while (p < end) {
        // Pages are written through here: skip ordinary text eight bytes at a time.
        p = skipOrdinaryBytes(p, end, utf8);
        if (p == end) {
            break;
        }
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c > 13 && !(utf8 && c == 0xE2)) {
            ++p;
            continue;
        }
        if (c == '\n' || c == '\v' || c == '\f') {
            onLine(lineStart, p);
            lineStart = ++p;
        } else if (c == '\r') {
            onLine(lineStart, p);
            ++p;
            if (p < end && *p == '\n') {
                ++p;
            }
            lineStart = p;
        } else if (c == 0xE2 && end - p >= 3 && static_cast<unsigned char>(p[1]) == 0x80 &&
                   (static_cast<unsigned char>(p[2]) == 0xA8 || static_cast<unsigned char>(p[2]) == 0xA9)) {
            onLine(lineStart, p);
            p += 3;
            lineStart = p;
        } else {
            ++p;
        }
    }
    if (lineStart < end) {
        onLine(lineStart, end);
    }
}

QByteArrayList splitLines(QByteArrayView text)
{
    QByteArrayList lines;
    forEachLine(text, CodePage::isUtf8(), [&](const char* b, const char* e) { lines.append(QByteArray(b, e - b)); });
    return lines;
}

QByteArray joinLines(const QByteArrayList& lines)
{
    qsizetype total = 0;
    for (const QByteArray& l : lines) {
        total += l.size() + 2;
    }
    QByteArray out;
    out.reserve(total);
    for (const QByteArray& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

QByteArray normalizeLineBreaks(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 32 + 2);
    // Lines already ended by CR LF stay as they are: they are copied in runs, not line by line.
    const char* runStart = nullptr;
    const char* runEnd = nullptr;
    const char* const textEnd = text.data() + text.size();
    forEachLine(text, CodePage::isUtf8(), [&](const char* b, const char* e) {
        if (!runStart) {
            runStart = b;
        }
        if (textEnd - e >= 2 && e[0] == '\r' && e[1] == '\n') {
            runEnd = e + 2;
            return;
        }
        out.append(runStart, e - runStart);
        out.append("\r\n", 2);
        runStart = nullptr;
    });
    if (runStart) {
        out.append(runStart, runEnd - runStart);
    }
    return out;
}

bool isNormalized(QByteArrayView text)
{
    const bool utf8 = CodePage::isUtf8();
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        p = skipOrdinaryBytes(p, end, utf8);
        if (p == end) {
            break;
        }
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\r') {
            if (end - p < 2 || p[1] != '\n') {
                return false;
            }
            p += 2;
            continue;
        }
        if (c == 0 || c == '\n' || c == '\v' || c == '\f') {
            return false;
        }
        if (utf8 && c == 0xE2 && end - p >= 3 && static_cast<unsigned char>(p[1]) == 0x80 &&
            (static_cast<unsigned char>(p[2]) == 0xA8 || static_cast<unsigned char>(p[2]) == 0xA9)) {
            return false;
        }
        ++p;
    }
    return text.isEmpty() || text.endsWith("\r\n");
}

QByteArray normalized(const QByteArray& text)
{
    return isNormalized(text) ? text : normalizeLineBreaks(text);
}

bool readBytes(const QString& path, QByteArray* bytes, QString* error, qint64 maxBytes)
{
    QString cause;
    if (!Disk::current().read(path, bytes, &cause, maxBytes)) {
        if (error) {
            *error = describe(path, cause);
        }
        return false;
    }
    return true;
}

bool read(const QString& path, Decoded* decoded, QString* error, qint64 maxBytes)
{
    QByteArray bytes;
    if (!readBytes(path, &bytes, error, maxBytes)) {
        return false;
    }
    *decoded = decode(bytes);
    return true;
}

bool readLines(const QString& path, QByteArrayList* lines, bool* wasUtf16, QString* error)
{
    Decoded d;
    if (!read(path, &d, error)) {
        return false;
    }
    *lines = splitLines(d.text);
    if (wasUtf16) {
        *wasUtf16 = d.wasUtf16;
    }
    return true;
}

QByteArray encodeForFile(QByteArrayView text, bool asUtf16)
{
    QByteArray lines = isNormalized(text) ? text.toByteArray() : normalizeLineBreaks(text);
    if (!asUtf16) {
        return lines;
    }
    const QString s = CodePage::decode(lines);
    QByteArray out;
    out.resize(2 + s.size() * 2);
    char* o = out.data();
    *o++ = char(0xFF);
    *o++ = char(0xFE);
    for (QChar ch : s) {
        const char16_t u = ch.unicode();
        *o++ = char(u & 0xFF);
        *o++ = char(u >> 8);
    }
    return out;
}

bool write(const QString& path, QByteArrayView text, bool asUtf16, QString* error, WriteMode mode)
{
    return writeBytes(path, encodeForFile(text, asUtf16), error, mode);
}

bool writeBytes(const QString& path, const QByteArray& bytes, QString* error, WriteMode mode)
{
    Disk& disk = Disk::current();
    if (mode == WriteMode::InPlaceIfChanged && disk.holds(path, bytes)) {
        return true;
    }
    const Disk::Write how = mode == WriteMode::NewFile  ? Disk::Write::New
                            : mode == WriteMode::Atomic ? Disk::Write::Atomic
                                                        : Disk::Write::InPlace;
    QString cause;
    if (!disk.write(path, bytes, how, &cause)) {
        if (error) {
            *error = describe(path, cause);
        }
        return false;
    }
    return true;
}

} // namespace TextFile
