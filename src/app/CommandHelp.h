#pragma once

#include <QString>

struct Command;

// What the program says of its commands, all made from the command table (Commands.h), so that
// --help, the manual page and the shell completion cannot disagree.

// "quorvel --help".
QString commandLineHelp();
// "quorvel NAME --help": usage, summary, every option, details.
QString commandHelp(const Command& command);
// "Usage: quorvel NAME ..." and the pointer to --help, for wrong usage.
QString commandUsage(const Command& command);
// The manual page quorvel(1) in troff (man) form; version as the package names it.
QString manualPage(const QString& version);
