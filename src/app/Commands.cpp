/*
 * Looks a typed word up in commandTable, passing over rows marked as started by argument.
 */
#include "Commands.h"

#include "TextHelpers.h"

const Command* findNamedCommand(const QString& argument)
{
    for (const Command& c : commandTable) {
        if (!c.byAutoArgument && TextHelpers::equalsCaseBlind(argument, QString::fromLatin1(c.name))) {
            return &c;
        }
    }
    return nullptr;
}
