#pragma once

#include <cstdio>

// Whether the stream is attached to a terminal, as the system tells.
bool StreamIsTerminal(FILE* stream);
