#pragma once

#include <QString>

#include <cstdio>

// The few things the command line and the scheduled run need of their terminal.
namespace Terminal {

// Writes text in the terminal's encoding and flushes, so messages and progress appear at once.
void print(FILE* stream, const QString& text);

// Whether the stream is attached to a terminal (and so to a person who can answer).
bool isTerminal(FILE* stream);

// One line from standard input, without its line break; empty at the end of input.
QString readLine();

} // namespace Terminal
