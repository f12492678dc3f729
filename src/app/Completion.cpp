/*
 * Turns the words typed so far into a newline-separated list of what may come next. The words pass
 * to candidates(), which tries the cases in a fixed order: the command's own name, the value of
 * the option just before, an option or its "=value", then an operand. Each case returns at once,
 * so an earlier one hides the later ones. File and folder names are not looked up here; a marker
 * such as "@dirs" leaves them to the shell.
 */
#include "Completion.h"

#include "Commands.h"
#include "SettingAssignment.h"
#include "TextHelpers.h"

namespace {

// Matches the whole name and its letter case, so a half-typed option gives null.
const CommandOption* optionNamed(const Command& command, const QString& name)
{
    for (const CommandOption& option : command.options) {
        if (name == QLatin1String(option.name)) {
            return &option;
        }
    }
    return nullptr;
}

// Gives an empty string for Setting and Nothing, which callers must turn into an empty list and
// not into one blank candidate.
QString filesLine(Completes completes)
{
    switch (completes) {
    case Completes::ProjectFile:
        return QStringLiteral("@prj");
    case Completes::AnyFile:
        return QStringLiteral("@files");
    case Completes::Folder:
        return QStringLiteral("@dirs");
    case Completes::Setting:
    case Completes::Nothing:
        break;
    }
    return {};
}

QStringList startingWith(const QStringList& candidates, const QString& typed)
{
    QStringList kept;
    for (const QString& c : candidates) {
        if (c.startsWith(typed)) {
            kept.append(c);
        }
    }
    return kept;
}

// Names come back in the table's spelling whatever case was typed. The "=" is added so that the
// value can be typed straight on.
QStringList settingCandidates(const QString& typed)
{
    QStringList names;
    for (const QString& name : settableNames()) {
        // Settings are matched case-blind, so a small letter typed still finds its name.
        if (TextHelpers::upperAscii(name).startsWith(TextHelpers::upperAscii(typed))) {
            // A password is named alone and typed when asked.
            const SettingRow* row = settingForName(name);
            names.append(row && row->kind == SettingKind::Password ? name : name + u'=');
        }
    }
    return names;
}

QStringList candidates(const QStringList& words)
{
    const QString current = words.isEmpty() ? QString() : words.last();
    if (words.size() <= 1) {
        QStringList names;
        for (const Command& c : commandTable()) {
            names.append(QLatin1String(c.name));
        }
        names << QStringLiteral("--help") << QStringLiteral("--version");
        QStringList found = startingWith(names, current);
        // A project file may stand in place of a command, but not once a dash shows that an option
        // is meant.
        if (!current.startsWith(u'-')) {
            found.append(QStringLiteral("@prj"));
        }
        return found;
    }
    const Command* command = findNamedCommand(words.first());
    // "/auto" is tried only when no named command matches, and in any letter case.
    if (!command && TextHelpers::equalsCaseBlind(words.first(), QStringLiteral("/auto"))) {
        command = &autoCommand();
    }
    if (!command) {
        return {};
    }
    // The word before: an option that takes a value?
    const QString previous = words[words.size() - 2];
    // With two words the previous one is the command itself, so an option's value needs at least
    // three.
    if (words.size() >= 3) {
        if (const CommandOption* option = optionNamed(*command, previous); option && option->value) {
            if (option->choices) {
                return startingWith(QString::fromLatin1(option->choices).split(u'|'), current);
            }
            const QString files = filesLine(option->completes);
            return files.isEmpty() ? QStringList() : QStringList{files};
        }
    }
    // The shell replaces the whole word, so values are offered with the option in front. For an
    // option --mode with choices "fast|slow", typing "--mode=f" builds "--mode=fast" and
    // "--mode=slow" and keeps the first.
    if (current.startsWith(u'-')) {
        const qsizetype equals = current.indexOf(u'=');
        if (equals > 0) {
            const CommandOption* option = optionNamed(*command, current.left(equals));
            QStringList values;
            if (option && option->choices) {
                for (const QString& choice : QString::fromLatin1(option->choices).split(u'|')) {
                    values.append(current.left(equals + 1) + choice);
                }
            }
            return startingWith(values, current);
        }
        QStringList names{QStringLiteral("--help")};
        for (const CommandOption& option : command->options) {
            names.append(QLatin1String(option.name));
        }
        return startingWith(names, current);
    }
    // An operand: how many came before it (options and their values are not counted).
    qsizetype before = 0;
    // The last word is left out because it is the one being completed. In "new --output out a.prj"
    // plus an empty word, --output skips "out" and only a.prj counts, so before is 1.
    for (qsizetype i = 1; i + 1 < words.size(); ++i) {
        const CommandOption* option = optionNamed(*command, words[i]);
        if (option) {
            if (option->value && !option->repeats) {
                ++i;
            }
            continue;
        }
        if (!words[i].startsWith(u'-')) {
            ++before;
        }
    }
    if (command->actions) {
        if (before == 0) {
            return startingWith(QString::fromLatin1(command->actions).split(u'|'), current);
        }
        return before == 1 && words[1] == QLatin1String("remove") ? QStringList{QStringLiteral("@prj")} : QStringList();
    }
    if (command->operandsComplete == Completes::Nothing) {
        return {};
    }
    // For a command without actions the first operand is the project, whatever kind the later
    // operands are.
    if (before == 0) {
        return {QStringLiteral("@prj")};
    }
    if (command->operandsComplete == Completes::Setting) {
        return settingCandidates(current);
    }
    const QString files = filesLine(command->operandsComplete);
    // A command whose operands are project files gets no second suggestion, since the first
    // operand was already offered one.
    return files.isEmpty() || command->operandsComplete == Completes::ProjectFile ? QStringList() : QStringList{files};
}

} // namespace

QString completionCandidates(const QStringList& words)
{
    const QStringList found = candidates(words);
    // The last line ends with a line break too, while no candidates give an empty string and not a
    // blank line.
    return found.isEmpty() ? QString() : found.join(u'\n') + u'\n';
}
