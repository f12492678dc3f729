#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Small text rules shared by several parts of the program. Letters are compared "case-blind" by
// upper-casing only a to z; nothing else about a character changes.
namespace TextHelpers {

// a..z at the start of the text and after every space become A..Z; nothing else changes.
QByteArray TitleCase(QByteArrayView text);
QString TitleCase(const QString& text);

// Appends the platform's folder separator to a text that is not empty and does not end with one.
QString WithTrailingSeparator(const QString& path);

// "dog-training-tips-12.html" -> "Dog Training Tips 12": drop the extension (from the last dot on),
// then one dot left at the end, turn "-" into spaces, and apply TitleCase.
QByteArray PageTitleFromFileName(QByteArrayView fileName);

// Upper-cases a..z only.
QByteArray upperAscii(QByteArrayView text);
QString upperAscii(const QString& text);

// Equality with a..z compared case-blind.
bool equalsCaseBlind(QByteArrayView a, QByteArrayView b);
bool equalsCaseBlind(const QString& a, const QString& b);

// Position of the first occurrence of needle at or after from, a..z compared case-blind; -1 when none.
// For repeated searches in one text, upper-case it once with upperAscii and use QByteArray::indexOf.
qsizetype indexOfCaseBlind(QByteArrayView haystack, QByteArrayView needle, qsizetype from = 0);

// Local paths compared as the file system compares them: a..z case-blind where names differing only in
// letter case are one file (Windows, macOS), exactly where they are two (Linux and other systems).
bool pathsEqual(QByteArrayView a, QByteArrayView b);
bool pathsEqual(const QString& a, const QString& b);
// A key that two paths share exactly when pathsEqual holds (for sets and hashes of paths).
QByteArray pathKey(QByteArrayView path);

// The part of a local path after its last folder separator ("\" and "/" on Windows, "/" elsewhere).
QString fileNameOf(const QString& path);

// Folder separators of local paths on this platform.
bool isLocalSeparator(QChar c);

// Integers as the INI form and the settings read them: optional blanks, optional sign, decimal digits,
// or "0x"/"0X" followed by hexadecimal digits; must fit 32 bits. ok is false for anything else.
int parseInteger(QByteArrayView text, bool* ok);
int parseInteger(const QString& text, bool* ok);

// True when text holds CR, LF or NUL. Sent as part of a command to a server, such a text would end the
// command early and let the rest be read as a second command.
bool holdsLineBreak(const QString& text);

// text with every control character (C0, DEL, C1) written as "\xNN", so that text from a server can go to a
// terminal, a log file or a message box without clearing the screen, retitling the window or faking a line of its
// own.
QString escapedControlCharacters(const QString& text);

} // namespace TextHelpers
