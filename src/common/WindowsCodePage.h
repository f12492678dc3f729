#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows' own conversions for its 8-bit code pages (WindowsCodePage_win.cpp; elsewhere there are
// none). Qt without ICU, as the Windows build is, converts only UTF-8, Latin-1 and the system's code
// page, and that one with Windows' "best fit", which writes "-" for "−" and "\" for a fullwidth
// backslash; the program wants "?" for every character the code page lacks.
namespace WindowsCodePage {

// The ANSI code page's number (1252 for windows-1252); 0 off Windows.
unsigned ansiCodePage();

// The number of a code page named "windows-N", "cpN" or "ibmN" when Windows can convert it, else 0.
unsigned byName(const QString& name);

// Converts to code page `codePage`; a character it lacks becomes "?".
QByteArray encode(unsigned codePage, QStringView text);

QString decode(unsigned codePage, QByteArrayView bytes);

} // namespace WindowsCodePage
