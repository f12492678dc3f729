#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

// The one rule by which the program reads and writes text files (templates, articles, site pages,
// "Errors.txt"):
// - a file that starts with FF FE (or FE FF) is UTF-16 little-endian (or big-endian) and is turned
//   into 8-bit text in the code page; any other file already is 8-bit text in the code page;
// - a NUL character ends the text;
// - lines break at CR LF, CR, LF, VT, FF, U+2028 and U+2029, CR LF counting as one break; a final
//   break starts no empty line;
// - a file is written back in its own form (FF FE + UTF-16 LE, or 8-bit without a mark), every line,
//   the last one included, followed by CR LF.
namespace TextFile {

struct Decoded
{
    QByteArray text; // 8-bit text in the code page, cut at the first NUL
    bool wasUtf16 = false;
};

// Turns a file's bytes into 8-bit text by the rule above (line breaks are left as they stand).
Decoded decode(const QByteArray& fileBytes);

// Splits 8-bit text into lines by the rule above.
QByteArrayList splitLines(QByteArrayView text);

// Each line followed by CR LF.
QByteArray joinLines(const QByteArrayList& lines);

// splitLines + joinLines in one pass: every line break becomes CR LF and the text ends with one.
QByteArray normalizeLineBreaks(QByteArrayView text);

// True when normalizeLineBreaks would return the text unchanged: every break is CR LF, the text is
// empty or ends with one, and it holds no NUL.
bool isNormalized(QByteArrayView text);

// The text with every line break made CR LF; the same array, not a copy, when it already is so.
QByteArray normalized(const QByteArray& text);

// Reads a whole file's bytes through Disk::current(); false with a message naming the file and the
// cause. A file larger than maxBytes (when not negative) is refused unread.
[[nodiscard]] bool readBytes(const QString& path, QByteArray* bytes, QString* error, qint64 maxBytes = -1);

// Reads and decodes a file.
[[nodiscard]] bool read(const QString& path, Decoded* decoded, QString* error, qint64 maxBytes = -1);

// Reads, decodes and splits a file into lines.
[[nodiscard]] bool readLines(const QString& path, QByteArrayList* lines, bool* wasUtf16, QString* error);

// The bytes that write() puts into a file for this text.
QByteArray encodeForFile(QByteArrayView text, bool asUtf16);

// How a file is written (Disk::Write says what each does on the disk).
enum class WriteMode
{
    NewFile, // the caller knows no file was there: no look first
    // Over the file that is there, keeping its permissions: a temporary file renamed onto it, so a
    // kill or a full disk leaves the old file whole (Disk::Write::InPlace)
    InPlace,
    // InPlace, unless the file already holds exactly these bytes: then it is left alone. Rewriting it
    // would change nothing, yet costs a new file and ext4 answers a replaced file with a write-out.
    InPlaceIfChanged,
    Atomic // a temporary file beside it, renamed over the old one (SafeSave)
};

// Writes 8-bit text with every line break made CR LF (see normalizeLineBreaks), as UTF-16 LE with
// FF FE when asUtf16 is set, else as 8-bit bytes.
[[nodiscard]] bool write(const QString& path, QByteArrayView text, bool asUtf16, QString* error,
                         WriteMode mode = WriteMode::InPlaceIfChanged);

// Writes bytes exactly as given, through Disk::current(); false with a message naming the file and the
// cause.
[[nodiscard]] bool writeBytes(const QString& path, const QByteArray& bytes, QString* error,
                              WriteMode mode = WriteMode::InPlaceIfChanged);

} // namespace TextFile
