/*
 * Text rules in two forms, for 8-bit text and for QString, built to give the same answers for
 * both. Upper-casing, comparing and searching go through the two upper() functions, which change a
 * to z alone, so results do not depend on the locale. The path functions choose between case-blind
 * and exact comparison by platform, and parseInteger does its work on bytes, its QString form
 * converting first.
 */
#include "TextHelpers.h"

#include <QDir>

#include <cstring>
#include <limits>

namespace {

inline char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

inline QChar upper(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - u'a' + u'A')) : c;
}

template <typename Text> Text titleCase(Text out)
{
    bool atWordStart = true;
    for (auto& c : out) {
        if (atWordStart) {
            c = upper(c);
        }
        atWordStart = (c == ' ');
    }
    return out;
}

} // namespace

namespace TextHelpers {

QByteArray TitleCase(QByteArrayView text)
{
    return titleCase(text.toByteArray());
}

QString TitleCase(const QString& text)
{
    return titleCase(text);
}

bool isLocalSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == u'\\' || c == u'/';
#else
    return c == u'/';
#endif
}

// An empty path stays empty, because a separator alone would name the root folder.
QString WithTrailingSeparator(const QString& path)
{
    if (path.isEmpty() || isLocalSeparator(path.back())) {
        return path;
    }
    return path + QDir::separator();
}

QByteArray PageTitleFromFileName(QByteArrayView fileName)
{
    QByteArray name = fileName.toByteArray();
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= 0) {
        name.truncate(dot);
    }
    // Catches a doubled dot before the extension: "my-page..html" is cut to "my-page." above and
    // to "my-page" here.
    if (name.endsWith('.')) {
        name.chop(1);
    }
    // Has to come before TitleCase, which sees a new word only after a space.
    name.replace('-', ' ');
    return TitleCase(name);
}

QByteArray upperAscii(QByteArrayView text)
{
    QByteArray out = text.toByteArray();
    for (char& c : out) {
        c = upper(c);
    }
    return out;
}

QString upperAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        c = upper(c);
    }
    return out;
}

bool equalsCaseBlind(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

bool equalsCaseBlind(const QString& a, const QString& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

qsizetype indexOfCaseBlind(QByteArrayView haystack, QByteArrayView needle, qsizetype from)
{
    if (needle.isEmpty()) {
        return from <= haystack.size() ? from : -1;
    }
    const QByteArray upperNeedle = upperAscii(needle);
    const char first = upperNeedle[0];
    // The last place where needle still fits; negative when needle is longer than haystack, so the
    // loop does not run and the result is -1.
    const qsizetype last = haystack.size() - needle.size();
    // Markers and tokens mostly start with "<" or "%": a first character that is no letter has one
    // form only, and memchr finds its places much faster than a loop over every byte.
    const bool firstIsLetter = first >= 'A' && first <= 'Z';
    for (qsizetype i = std::max<qsizetype>(from, 0); i <= last; ++i) {
        if (!firstIsLetter) {
            // Looks only at places where a whole needle fits: with 10 bytes, a 3-byte needle and i
            // at 2, last is 7 and the 6 bytes from 2 to 7 are searched.
            const void* hit = std::memchr(haystack.data() + i, first, size_t(last - i + 1));
            if (!hit) {
                return -1;
            }
            // Jumps to the hit; if the rest does not match there, the loop's ++i goes on just
            // behind it.
            i = static_cast<const char*>(hit) - haystack.data();
        } else if (upper(haystack[i]) != first) {
            continue;
        }
        qsizetype j = 1;
        while (j < needle.size() && upper(haystack[i + j]) == upperNeedle[j]) {
            ++j;
        }
        if (j == needle.size()) {
            return i;
        }
    }
    return -1;
}

namespace {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
constexpr bool FileNamesCaseBlind = true;
#else
constexpr bool FileNamesCaseBlind = false;
#endif
} // namespace

bool pathsEqual(QByteArrayView a, QByteArrayView b)
{
    return FileNamesCaseBlind ? equalsCaseBlind(a, b) : a == b;
}

bool pathsEqual(const QString& a, const QString& b)
{
    return FileNamesCaseBlind ? equalsCaseBlind(a, b) : a == b;
}

// Has to go by the same constant as pathsEqual, or sets of paths would disagree with direct
// comparison. Separators are not unified: on Windows "a/b" and "a\b" get different keys.
QByteArray pathKey(QByteArrayView path)
{
    return FileNamesCaseBlind ? upperAscii(path) : path.toByteArray();
}

// A path that ends with a separator gives an empty name; one without a separator is returned
// whole.
QString fileNameOf(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isLocalSeparator(path[i])) {
            return path.mid(i + 1);
        }
    }
    return path;
}

// Failure shows in ok alone, since the 0 returned with it is also a valid value; ok must not be
// null.
int parseInteger(QByteArrayView text, bool* ok)
{
    *ok = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n) {
        return 0;
    }
    long long value = 0;
    const qsizetype firstDigit = i;
    for (; i < n; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            break;
        }
        value = value * base + digit;
        // Stops long before value could overflow: it is at most 2^32 ahead of each multiplication,
        // so 64 bits hold the next step however many digits follow.
        if (value > 0x100000000LL) {
            return 0;
        }
    }
    if (i == firstDigit) {
        return 0; // a sign or "0x" without digits is no integer
    }
    while (i < n && text[i] == ' ') {
        ++i;
    }
    if (i != n) {
        return 0;
    }
    if (negative) {
        value = -value;
    }
    // Wraps hexadecimal without a minus sign only: "0x80000000" is 2147483648 and becomes
    // -2147483648, while decimal "4294967295" and "-0xFFFFFFFF" are refused by the range check
    // below.
    if (base == 16 && !negative && value > std::numeric_limits<int>::max() && value <= 0xFFFFFFFFLL) {
        value -= 0x100000000LL; // "0xFFFFFFFF" is -1, as a 32-bit register holds it
    }
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return 0;
    }
    *ok = true;
    return int(value);
}

int parseInteger(const QString& text, bool* ok)
{
    return parseInteger(QByteArrayView(text.toLatin1()), ok);
}

bool holdsLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

// A line feed becomes the four characters \x0a. A backslash already in the text is not doubled, so
// the result is for reading and cannot be turned back reliably.
QString escapedControlCharacters(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0)) {
            escaped += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace TextHelpers
