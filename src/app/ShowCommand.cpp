#include "Commands.h"

#include <cstdio>

// Placeholder until the project file can be loaded.
int runShowCommand(const QStringList& arguments)
{
    (void)arguments;
    std::fputs("quorvel show: not available yet\n", stderr);
    return 1;
}
