/*
 * Starts the built program, waits for it within a time limit and returns its exit code, output and
 * duration. Both run functions set up their own QProcess and leave the waiting, killing and
 * collecting to finishRun, so a timeout is treated alike in either.
 */
#include "ProgramRun.h"

#include <QElapsedTimer>
#include <QProcess>

namespace {

// Waits for the started program, kills it after timeoutMs, and collects what it wrote.
ProgramRun finishRun(QProcess& process, const QElapsedTimer& timer, int timeoutMs)
{
    const bool finished = process.waitForFinished(timeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    ProgramRun run;
    run.elapsedMs = timer.elapsed();
    if (finished && process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    }
    // Read after a kill too, so a run that timed out still shows what it wrote until then.
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    return run;
}

} // namespace

ProgramRun runQuorvel(const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.setProgram(QStringLiteral(QUORVEL_PROGRAM));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start();
    return finishRun(process, timer, timeoutMs);
}

ProgramRun runQuorvelWith(const QProcessEnvironment& environment, const QByteArray& standardInput,
                          const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(QStringLiteral(QUORVEL_PROGRAM));
    process.setArguments(arguments);
    QElapsedTimer timer;
    timer.start();
    process.start();
    process.waitForStarted();
    process.write(standardInput);
    // The program sees the end of its input only once this is closed; one that reads to the end
    // would otherwise wait until the timeout.
    process.closeWriteChannel();
    return finishRun(process, timer, timeoutMs);
}

QString quorvelProgram()
{
    return QStringLiteral(QUORVEL_PROGRAM);
}
