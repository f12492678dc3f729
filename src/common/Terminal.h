#pragma once

#include <QMutex>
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

// While one lives, the console is a script's with nothing to say: what print writes to standard output
// and standard error is kept here instead, no stream is a terminal and standard input is at its end (as
// for "quorvel ... < /dev/null"). For tests that run a command in their own process. One at a time; the
// program never makes one.
class Capture
{
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    QString output() const; // standard output
    QString errors() const; // standard error

private:
    friend void print(FILE* stream, const QString& text);

    mutable QMutex m_mutex; // a command may print from a thread of its own
    QString m_output;
    QString m_errors;
};

} // namespace Terminal
