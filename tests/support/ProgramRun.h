#pragma once

// Runs the built program as a user or a script runs it: standard input is empty and no terminal,
// so it asks nothing.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProgramRun
{
    int exitCode = -1; // -1 when the program crashed or did not finish in time
    QByteArray standardOutput;
    QByteArray standardError;
    qint64 elapsedMs = 0;

    QString outputText() const { return QString::fromLocal8Bit(standardOutput); }
    QString errorText() const { return QString::fromLocal8Bit(standardError); }
};

// Runs quorvel with arguments and waits for it; a run that takes longer than timeoutMs is killed.
ProgramRun runQuorvel(const QStringList& arguments, int timeoutMs = 60'000);
// The same in this environment, with standardInput written to the program and then closed.
ProgramRun runQuorvelWith(const QProcessEnvironment& environment, const QByteArray& standardInput,
                          const QStringList& arguments, int timeoutMs = 60'000);

// The built program's path, for a test that starts it and talks to it while it runs.
QString quorvelProgram();
