/*
 * Sorts the words after a command's name into options and operands by that command's table row,
 * and answers questions about the result. sortArguments walks the list once; an option that takes
 * a separate value moves the index past the words it uses, so they are not read again as options.
 * It stops at the first error or help request, with *sorted filled only up to there. Afterwards
 * has, value and values look options up by the table's spelling.
 */
#include "CommandArguments.h"

#include "Commands.h"
#include "NearestName.h"
#include "SettingAssignment.h"

namespace {

const CommandOption* findOption(const Command& command, const QString& name)
{
    for (const CommandOption& option : command.options) {
        if (name == QLatin1String(option.name)) {
            return &option;
        }
    }
    return nullptr;
}

QStringList optionNames(const Command& command)
{
    QStringList names{QStringLiteral("--help")};
    for (const CommandOption& option : command.options) {
        names.append(QLatin1String(option.name));
    }
    return names;
}

bool isOption(const QString& argument)
{
    // "-" alone is an operand (standard input, by convention), as is a negative number.
    return argument.size() > 1 && argument.startsWith(u'-') && !argument.at(1).isDigit();
}

// No choices in the table means that any value goes. Otherwise they are one string split at "|"
// and matched by exact case: "ask|all" accepts "ask" but not "Ask".
bool takesChoice(const CommandOption& option, const QString& value)
{
    if (!option.choices) {
        return true;
    }
    return QString::fromLatin1(option.choices).split(u'|').contains(value);
}

} // namespace

bool CommandArguments::has(const char* name) const
{
    // A flag's stored value is a null string, but the optional around it is set, so flags count as
    // given too.
    return value(name).has_value();
}

std::optional<QString> CommandArguments::value(const char* name) const
{
    // Searched from the end, so "--wait 5 --wait 9" yields "9".
    for (auto it = options.crbegin(); it != options.crend(); ++it) {
        if (it->name == QLatin1String(name)) {
            return it->value;
        }
    }
    return std::nullopt;
}

QStringList CommandArguments::values(const char* name) const
{
    QStringList found;
    for (const Option& option : options) {
        if (option.name == QLatin1String(name)) {
            found.append(option.value);
        }
    }
    return found;
}

ArgumentsVerdict sortArguments(const Command& command, const QStringList& arguments, CommandArguments* sorted,
                               QString* error)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (optionsEnded || !isOption(argument)) {
            sorted->operands.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            // Reached in order: an unknown option standing before "--help" is reported instead.
            return ArgumentsVerdict::Help;
        }
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = equals < 0 ? argument : argument.left(equals);
        const CommandOption* option = findOption(command, name);
        if (!option) {
            // Only the unknown word itself is dropped; a separate value after it still arrives as
            // an operand.
            if (command.byAutoArgument) {
                continue;
            }
            *error = QStringLiteral("unknown option ") + name + didYouMean(name, optionNames(command));
            return ArgumentsVerdict::WrongUsage;
        }
        if (!option->value) {
            if (equals >= 0) {
                *error = name + QStringLiteral(" takes no value");
                return ArgumentsVerdict::WrongUsage;
            }
            sorted->options.append({name, QString()});
            continue;
        }
        if (option->repeats && equals < 0) {
            // Every argument up to the next option or setting.
            qsizetype taken = 0;
            // The word that ends the run is left for the outer loop to sort. "-5" does not end it,
            // because isOption excludes a dash followed by a digit.
            while (i + 1 < arguments.size() && !isOption(arguments[i + 1]) && !looksLikeAssignment(arguments[i + 1])) {
                sorted->options.append({name, arguments[++i]});
                ++taken;
            }
            if (taken == 0) {
                *error = name + QStringLiteral(" needs at least one ") + QLatin1String(option->value);
                return ArgumentsVerdict::WrongUsage;
            }
            continue;
        }
        QString value;
        if (equals >= 0) {
            // Cut at the first "=" only, so "--name=a=b" gives "a=b".
            value = argument.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next word is taken whatever it looks like, so a value may begin with "-".
            value = arguments[++i];
        } else {
            *error = name + QStringLiteral(" needs a value (") + QLatin1String(option->value) + u')';
            return ArgumentsVerdict::WrongUsage;
        }
        if (!takesChoice(*option, value)) {
            *error = name + QStringLiteral(" takes ") +
                     QString::fromLatin1(option->choices).replace(u'|', QStringLiteral(", ")) +
                     QStringLiteral(", not \"") + value + u'"';
            return ArgumentsVerdict::WrongUsage;
        }
        sorted->options.append({name, value});
    }
    return ArgumentsVerdict::Run;
}
