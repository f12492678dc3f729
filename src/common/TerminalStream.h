#pragma once

#include <QString>

#include <cstdio>

// Whether the stream is attached to a terminal, as the system tells.
bool StreamIsTerminal(FILE* stream);

// Writes text to a Windows console as text, not as bytes in a code page (a console shows its own OEM
// code page, not the ANSI one); false, with nothing written, where the stream is no console (always
// off Windows).
bool WriteToConsole(FILE* stream, const QString& text);
