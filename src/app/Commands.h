#pragma once

#include <QStringList>

// The commands of the program's command line. Each runs headless under a QCoreApplication that main()
// has already made; it gets the arguments that follow its name and returns the exit code: 0 done,
// 1 failed (with a message on standard error), 2 wrong usage.
using CommandFunction = int (*)(const QStringList& arguments);

struct Command
{
    const char* name;    // as typed, compared case-blind (a..z)
    const char* usage;   // arguments after the name, for --help
    const char* summary; // one line for --help
    CommandFunction run;
    // Asked for by an argument anywhere on the command line (see AutoArgument.h), not by its name as
    // the first argument; the command then gets every other argument.
    bool byAutoArgument = false;
};

int runShowCommand(const QStringList& arguments);
int runBuildCommand(const QStringList& arguments);
int runTestConnectionCommand(const QStringList& arguments);
int runAutoCommand(const QStringList& arguments);
// Project files and the schedule without the window (each prints its own --help).
int runNewCommand(const QStringList& arguments);
int runSetCommand(const QStringList& arguments);
int runAddCommand(const QStringList& arguments);
int runRemoveCommand(const QStringList& arguments);
int runRestartDirectoryCommand(const QStringList& arguments);
int runScheduleCommand(const QStringList& arguments);
int runServeCommand(const QStringList& arguments);

// To add a command: declare its function above and add one row here.
inline const Command commandTable[] = {
    {"show", "PROJECT.prj [--json | --files]", "print every setting of a project file", &runShowCommand},
    {"build", "PROJECT.prj [--yes] [--overwrite=ask|all|skip] [--no-save] [--upload [--changed-only] [--verbose]]",
     "build the project's site and save where its directory ended", &runBuildCommand},
    {"test-connection", "PROJECT.prj [--trust=FINGERPRINT] [--verbose]",
     "log in to the project's FTP server and change into its directory; --trust: trust this certificate",
     &runTestConnectionCommand},
    {"/auto", "[--wait=SECONDS] [--verbose]",
     "publish the next share of every scheduled project (any argument holding /auto)", &runAutoCommand, true},
    {"new", "PROJECT.prj [--template FILE] [--output DIR] [--articles PATH...] [NAME=VALUE...]",
     "make a project file with a new project's settings", &runNewCommand},
    {"set", "PROJECT.prj NAME=VALUE... [FTPPassword]", "change settings by the names show prints (checked)",
     &runSetCommand},
    {"add", "PROJECT.prj PATH...", "add article files, folders or patterns to the article list", &runAddCommand},
    {"remove", "PROJECT.prj PATH-OR-NAME...", "remove articles from the article list", &runRemoveCommand},
    {"restart-directory", "PROJECT.prj [--yes]", "make the next build start the directory pages anew",
     &runRestartDirectoryCommand},
    {"schedule", "list|remove|install|uninstall", "the schedule list, and the timer that starts /auto",
     &runScheduleCommand},
    {"serve", "PROJECT.prj [--port N] [--open] [--bind ADDRESS] [--drip N]",
     "preview the site in a browser, built again on every change", &runServeCommand},
};

// The command whose name (compared case-blind) the argument is; nullptr for none. The scheduled run
// is never found by name.
const Command* findNamedCommand(const QString& argument);
