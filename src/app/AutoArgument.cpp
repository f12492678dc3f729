/*
 * Finds the first argument that holds "/auto", unless the command line opens with the name of an
 * ordinary command.
 */
#include "AutoArgument.h"

#include "Commands.h"
#include "TextHelpers.h"

qsizetype autoArgumentIndex(const QStringList& arguments)
{
    if (!arguments.isEmpty() && findNamedCommand(arguments.first())) {
        return -1;
    }
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (TextHelpers::upperAscii(arguments.at(i)).contains(QStringLiteral("/AUTO"))) {
            return i;
        }
    }
    return -1;
}
