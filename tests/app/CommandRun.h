#pragma once

// Runs a command line inside the test's own process, as main() runs it (runCommandLine of
// quorvel_commands), with what it prints kept by a Terminal::Capture: no terminal, no input, as for a
// run of the built program by runQuorvel. The result has a ProgramRun's shape so that tests read both
// alike; elapsedMs stays 0.

#include "CommandLine.h"
#include "ProgramRun.h"
#include "Terminal.h"

#include <QStringList>

inline ProgramRun runCommand(const QStringList& arguments)
{
    const Terminal::Capture capture;
    ProgramRun run;
    run.exitCode = runCommandLine(arguments);
    run.standardOutput = capture.output().toLocal8Bit();
    run.standardError = capture.errors().toLocal8Bit();
    return run;
}
