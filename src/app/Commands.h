#pragma once

#include "CommandArguments.h"

#include <initializer_list>
#include <span>

// The commands of the program's command line. Each runs headless under a QCoreApplication that main()
// has already made; it gets its arguments already checked against its row (CommandArguments.h) and
// returns the exit code: 0 done, 1 failed (with a message on standard error), 2 wrong usage.
using CommandFunction = int (*)(const CommandArguments& arguments);

// What an option's value or a command's operands complete to in the shell (Completion.h).
enum class Completes
{
    Nothing,
    ProjectFile, // a .prj file (or a folder on the way to one)
    AnyFile,     // any file or folder
    Folder,
    Setting, // NAME= of a setting (SettingsTable), after the project file
};

struct CommandOption
{
    const char* name;            // "--upload"; a short form, when there is one, in shortName
    const char* value = nullptr; // nullptr: a flag; else what the value is, for --help ("FILE")
    const char* help = "";
    // The value takes every following argument up to the next option or NAME=VALUE ("--articles A B").
    bool repeats = false;
    const char* choices = nullptr; // the values it takes, separated by "|", when they are few
    Completes completes = Completes::Nothing;
};

struct Command
{
    const char* name;     // as typed, compared case-blind (a..z)
    const char* operands; // the arguments after the name that are not options, for --help
    const char* summary;  // one line for "quorvel --help"
    const char* details;  // the rest of "quorvel NAME --help" and the manual page, after the options
    std::initializer_list<CommandOption> options;
    CommandFunction run;
    Completes operandsComplete = Completes::ProjectFile;
    const char* actions = nullptr; // first operands that name an action ("list|remove"), for completion
    // Asked for by an argument that is "/auto" (see AutoArgument.h), not by its name as the first
    // argument. A scheduler's command line may carry anything else: unknown arguments are passed over.
    bool byAutoArgument = false;
};

// Every command, in the order of "quorvel --help" (CommandTable.cpp: a new command or option is one
// entry there).
std::span<const Command> commandTable();

// The command whose name (compared case-blind) the argument is; nullptr for none. The scheduled run
// is never found by name.
const Command* findNamedCommand(const QString& argument);
// The scheduled run's row.
const Command& autoCommand();

int runShowCommand(const CommandArguments& arguments);
int runBuildCommand(const CommandArguments& arguments);
int runUploadCommand(const CommandArguments& arguments);
int runServeCommand(const CommandArguments& arguments);
int runTestConnectionCommand(const CommandArguments& arguments);
int runAutoCommand(const CommandArguments& arguments);
int runNewCommand(const CommandArguments& arguments);
int runSetCommand(const CommandArguments& arguments);
int runAddCommand(const CommandArguments& arguments);
int runRemoveCommand(const CommandArguments& arguments);
int runRestartDirectoryCommand(const CommandArguments& arguments);
int runScheduleCommand(const CommandArguments& arguments);
