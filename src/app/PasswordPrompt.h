#pragma once

#include <QString>

#include <optional>

// A password for a command, never from its arguments: typed at the terminal without echo (the prompt
// goes to standard error), or one line of standard input when that is not a terminal. Nothing, with a
// message, when standard input ends before a line.
std::optional<QString> readPassword(const QString& prompt, QString* error);

// Switches the echo of the terminal on standard input on or off; false when it is no terminal.
bool setTerminalEcho(bool on);

// A private key file's passphrase typed at the terminal (without echo); nothing, and nobody asked, when
// standard input is no terminal (a script or a scheduler must store it in the project).
std::optional<QString> askPassphraseAtTerminal(const QString& keyFile);
