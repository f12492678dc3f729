/*
 * Finds the argument that asks for a scheduled run, or gives -1, after ruling out named commands
 * and the options that only print something.
 */
#include "AutoArgument.h"

#include "Commands.h"
#include "TextHelpers.h"

#include <QFileInfo>

namespace {

bool onlyTells(const QString& argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h") ||
           argument == QLatin1String("--version") || argument == QLatin1String("-V");
}

} // namespace

qsizetype autoArgumentIndex(const QStringList& arguments)
{
    if (!arguments.isEmpty() && findNamedCommand(arguments.first())) {
        return -1;
    }
    if (std::any_of(arguments.cbegin(), arguments.cend(), onlyTells)) {
        return -1;
    }
    // Exact matches get a pass of their own, so {"/AutoUpload", "/auto"} gives 1, and an exact
    // "/auto" counts even when a path of that name exists.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (TextHelpers::upperAscii(arguments.at(i)) == QLatin1String("/AUTO")) {
            return i;
        }
    }
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (TextHelpers::upperAscii(argument).startsWith(QLatin1String("/AUTO")) && !QFileInfo::exists(argument)) {
            return i;
        }
    }
    return -1;
}
