#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The 8-bit code page in which the program searches and replaces text: the system's ANSI code page
// on Windows, UTF-8 elsewhere, or whatever QUORVEL_CODEPAGE names (for example "windows-1252").
namespace CodePage {

// The code page's name as the environment or the platform gives it ("UTF-8" by default off Windows).
QString name();

// True when the code page is UTF-8, where U+2028/U+2029 can stand in 8-bit text.
bool isUtf8();

// Converts to the code page; a character the code page lacks becomes "?".
QByteArray encode(QStringView text);

// Converts from the code page.
QString decode(QByteArrayView bytes);

// Forgets the cached choice so that a changed QUORVEL_CODEPAGE is read again (tests only).
void reset();

} // namespace CodePage
