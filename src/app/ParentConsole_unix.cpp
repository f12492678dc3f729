#include "ParentConsole.h"

// A program on Linux and macOS simply inherits its terminal.
void useParentConsole() {}
