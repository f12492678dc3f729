#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct Command;

// A command's arguments, sorted by its row of the command table: the options it knows, with their
// values, and the operands (everything else, in order). What every command shares is decided here:
// "--help" and "-h", "--" ending the options, "--option value" as well as "--option=value", and an
// unknown option refused with the nearest known one.
struct CommandArguments
{
    struct Option
    {
        QString name;  // as the table spells it
        QString value; // empty for a flag
    };
    QList<Option> options;
    QStringList operands;

    bool has(const char* name) const;
    // The last value given for the option; nullopt when it was not given.
    std::optional<QString> value(const char* name) const;
    // Every value given for the option, in order.
    QStringList values(const char* name) const;
};

enum class ArgumentsVerdict
{
    Run,
    Help,      // --help or -h before any "--"
    WrongUsage // with the message in *error
};

// Sorts the arguments that follow the command's name.
ArgumentsVerdict sortArguments(const Command& command, const QStringList& arguments, CommandArguments* sorted,
                               QString* error);
