/*
 * Writes the program's help in four forms from the command table: the general help, the short
 * usage of one command, its full help, and a troff manual page. synopsis and optionForm give the
 * forms the same spelling of commands and options. Terminal text is then laid out by wrapped and
 * by padding, while table text for the manual goes through troff or troffDetails and is left for
 * the formatter to fill. A new table row therefore shows up in the general help and the manual
 * without changes here, but the fixed passages around the rows are edited by hand.
 */
#include "CommandHelp.h"

#include "Commands.h"

#include <QStringList>

namespace {

QString optionForm(const CommandOption& option)
{
    QString form = QLatin1String(option.name);
    if (option.value) {
        form += u' ' + QLatin1String(option.value);
    }
    return form;
}

QString synopsis(const Command& command)
{
    QString line = QStringLiteral("quorvel ") + QLatin1String(command.name);
    // An operand text must be there even for a command without operands: its first character is
    // read, so "none" is an empty string, not a null pointer. An option's value is the other way
    // round, with null marking a flag.
    if (*command.operands) {
        line += u' ' + QLatin1String(command.operands);
    }
    for (const CommandOption& option : command.options) {
        line += QStringLiteral(" [") + optionForm(option) + u']';
    }
    return line;
}

// Text wrapped at width, every line after the first indented by indent.
QString wrapped(const QString& text, qsizetype indent, qsizetype width)
{
    QString result;
    // The first line is counted as if it began at indent, so the caller's own prefix should be no
    // wider than that. A narrower one, such as "Usage: " (7) with an indent of 11, only makes the
    // first line break up to 4 characters early.
    qsizetype column = indent;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The 1 is the space before the word. With width 100, a 20-letter word at column 79 still
        // fits (79 + 1 + 20 = 100), but at column 80 it moves to a new line. The first word of a
        // line is placed without this test, so a word longer than the line stays whole and cannot
        // cause an empty line.
        if (column > indent && column + 1 + word.size() > width) {
            result += u'\n' + QString(indent, u' ');
            column = indent;
        } else if (column > indent) {
            result += u' ';
            ++column;
        }
        result += word;
        column += word.size();
    }
    return result;
}

// A one-line summary as a sentence: capital first letter, full stop.
QString sentence(const QString& summary)
{
    QString text = summary;
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text + u'.';
}

// Text for troff: backslashes and leading dots or quotes made literal, "-" as a real hyphen-minus.
QString troff(const QString& text)
{
    QString escaped = text;
    // Backslashes go first, or the ones that the next step adds before hyphens would be escaped
    // again. Text a\b-c becomes a\eb\-c.
    escaped.replace(u'\\', QStringLiteral("\\e"));
    escaped.replace(u'-', QStringLiteral("\\-"));
    QStringList lines = escaped.split(u'\n');
    for (QString& line : lines) {
        // troff reads a line that starts with "." or "'" as a request and would not print it. The
        // zero-width \& in front makes it ordinary text, which is why the check is made for each
        // line.
        if (line.startsWith(u'.') || line.startsWith(u'\'')) {
            line.prepend(QStringLiteral("\\&"));
        }
    }
    return lines.join(u'\n');
}

// A details text for troff: lines that begin with spaces (the tables) kept as they are, the rest
// filled.
QString troffDetails(const QString& details)
{
    QString result;
    // Tracks whether an .nf (no filling) is open, so that one pair encloses a whole run of table
    // lines. For the lines "a", "  b", "" and "c" the output is a, .nf, "  b", .fi, .PP, c: the
    // empty line first closes the table and then starts a paragraph.
    bool inTable = false;
    for (const QString& line : details.split(u'\n')) {
        const bool tableLine = line.startsWith(QStringLiteral("  "));
        if (tableLine && !inTable) {
            result += QStringLiteral(".nf\n");
        } else if (!tableLine && inTable) {
            result += QStringLiteral(".fi\n");
        }
        inTable = tableLine;
        result += line.isEmpty() ? QStringLiteral(".PP\n") : troff(line) + u'\n';
    }
    // A details text may end inside a table; left open, the .nf would keep the rest of the page
    // from being filled.
    if (inTable) {
        result += QStringLiteral(".fi\n");
    }
    return result;
}

} // namespace

QString commandLineHelp()
{
    QString text = QStringLiteral("Usage:\n"
                                  "  quorvel                      open the window\n"
                                  "  quorvel PROJECT.prj          open the window with a project\n"
                                  "  quorvel --help, -h           show this help\n"
                                  "  quorvel --version, -V        show the version\n");
    // The fixed lines above start their descriptions at column 31, and the loop keeps to that: a
    // short usage is padded to 30 and followed by one space, a longer one puts its summary on the
    // next line behind 31 spaces. A usage of exactly 30 characters counts as long.
    for (const Command& c : commandTable()) {
        QString line = QStringLiteral("  quorvel ") + QLatin1String(c.name);
        if (*c.operands) {
            line += u' ' + QLatin1String(c.operands);
        }
        // A long usage gets its summary on a line of its own, under the other summaries.
        if (line.size() < 30) {
            text += line.leftJustified(30) + u' ' + QLatin1String(c.summary) + u'\n';
        } else {
            text += line + u'\n' + QString(31, u' ') + QLatin1String(c.summary) + u'\n';
        }
    }
    // The manual page describes these variables in its own words, so a changed default has to be
    // edited in both places.
    text += QStringLiteral("\nEnvironment:\n"
                           "  QUORVEL_HOME      folder of Schedule.ini and Errors.txt (default: the program's folder,\n"
                           "                    or ~/.local/share/quorvel when that is read-only or in /usr)\n"
                           "  QUORVEL_CODEPAGE  8-bit code page of pages and project files (default: UTF-8)\n");
    text += QStringLiteral("\n\"quorvel COMMAND --help\" tells more about a command; \"--\" ends the options.\n"
                           "The guide: /usr/share/doc/quorvel/guide.md (docs/guide.md in the sources).\n");
    return text;
}

QString commandUsage(const Command& command)
{
    // Continuation lines are indented by 11, four more than the width of "Usage: ", which sets
    // them apart from the command itself.
    return QStringLiteral("Usage: ") + wrapped(synopsis(command), 11, 100) + QStringLiteral("\n(\"quorvel ") +
           QLatin1String(command.name) + QStringLiteral(" --help\" tells more)\n");
}

QString commandHelp(const Command& command)
{
    QString text = QStringLiteral("Usage: ") + wrapped(synopsis(command), 11, 100) + QStringLiteral("\n\n") +
                   sentence(QLatin1String(command.summary)) + QStringLiteral("\n\nOptions:\n");
    // forms and helps are parallel lists, paired by index below, so each append to one needs its
    // match in the other. "--help, -h" is put in by hand because sortArguments handles it for
    // every command and the table rows need not list it.
    QStringList forms{QStringLiteral("--help, -h")};
    QStringList helps{QStringLiteral("show this help")};
    for (const CommandOption& option : command.options) {
        forms.append(optionForm(option));
        helps.append(QLatin1String(option.help));
    }
    qsizetype width = 0;
    for (const QString& form : forms) {
        width = std::max(width, form.size());
    }
    // Help texts start at width + 4: two spaces, the padded form, two more spaces. If "--help, -h"
    // (10) is the longest form, they start at column 14, and wrapped lines continue there.
    for (qsizetype i = 0; i < forms.size(); ++i) {
        text += QStringLiteral("  ") + forms[i].leftJustified(width) + QStringLiteral("  ") +
                wrapped(helps[i], width + 4, 100) + u'\n';
    }
    // The details are added as they stand, without wrapping, so their line breaks and tables must
    // already suit a terminal.
    return text + u'\n' + QLatin1String(command.details) + u'\n';
}

QString manualPage(const QString& version)
{
    // The literals in this function are finished troff and must not pass through troff(), which
    // would print their requests as text. Only the version and the table's strings are escaped.
    QString page = QStringLiteral(".TH QUORVEL 1 \"\" \"Quorvel ") + troff(version) +
                   QStringLiteral("\" \"User Commands\"\n"
                                  ".SH NAME\n"
                                  "quorvel \\- publish a collection of articles as a static web site\n"
                                  ".SH SYNOPSIS\n"
                                  ".B quorvel\n"
                                  ".RI [ PROJECT .prj]\n"
                                  ".br\n");
    for (const Command& c : commandTable()) {
        // The quotes make the synopsis a single argument of .B, and .br keeps the next command
        // from being filled onto the same line.
        page += QStringLiteral(".B \"") + troff(synopsis(c)) + QStringLiteral("\"\n.br\n");
    }
    page += QStringLiteral(".B quorvel\n"
                           ".BR \\-\\-help \" | \" \\-h \" | \" \\-\\-version \" | \" \\-V\n"
                           ".SH DESCRIPTION\n"
                           ".B quorvel\n"
                           "makes one HTML page per article from an article template, and numbered\n"
                           "directory pages that list the articles and link to one another.\n"
                           "A later build goes on filling the last directory page.\n"
                           "It can upload the site by FTP, directly or through an FTP proxy, or by SFTP,\n"
                           "and can publish a few articles at a time from a scheduled run.\n"
                           "A project (settings, article list and where the directory pages ended) is\n"
                           "kept in a\n"
                           ".I .prj\n"
                           "file.\n"
                           ".PP\n"
                           "Without arguments, or with one project file, the program opens its window.\n"
                           "With a command it runs without a display.\n"
                           "Every command takes\n"
                           ".B \\-\\-help\n"
                           "and\n"
                           ".BR \\-h ;\n"
                           ".B \\-\\-\n"
                           "ends the options, and an option's value may follow it as\n"
                           ".B \\-\\-option value\n"
                           "or\n"
                           ".BR \\-\\-option=value .\n"
                           "The guide for site owners is\n"
                           ".IR /usr/share/doc/quorvel/guide.md .\n"
                           ".SH COMMANDS\n");
    for (const Command& c : commandTable()) {
        // The sentence is formed before escaping, so that its first letter is capitalised rather
        // than an added backslash. troffDetails ends its output with a line break, which the .TP
        // after it needs, since a request must begin a line.
        page += QStringLiteral(".SS \"") + troff(QLatin1String(c.name)) + QStringLiteral("\"\n") +
                troff(sentence(QLatin1String(c.summary))) + QStringLiteral("\n.PP\n") +
                troffDetails(QLatin1String(c.details));
        for (const CommandOption& option : c.options) {
            page += QStringLiteral(".TP\n.B \"") + troff(optionForm(option)) + QStringLiteral("\"\n") +
                    troff(QLatin1String(option.help)) + u'\n';
        }
    }
    // Nothing here comes from the table. Changes to file locations, defaults or exit codes must be
    // carried over by hand, with hyphens and leading dots escaped as in the text around them.
    page += QStringLiteral(
        ".SH ENVIRONMENT\n"
        ".TP\n.B QUORVEL_HOME\n"
        "The data folder, which holds\n.I Schedule.ini\nand\n.IR Errors.txt .\n"
        "When it is not set, the folder of the program file is used when it is\n"
        "writable and not under\n.IR /usr ,\nelse\n.IR ~/.local/share/quorvel .\n"
        ".TP\n.B QUORVEL_CODEPAGE\n"
        "The 8\\-bit code page of pages, templates, articles and project files, for\nexample\n"
        ".BR windows\\-1252 .\nThe default is UTF\\-8.\n"
        ".TP\n.B QUORVEL_SOFFICE\n"
        "The LibreOffice program that converts Word documents (default:\n.BR soffice ).\n"
        ".TP\n.B QUORVEL_SOFFICE_TIMEOUT_MS\n"
        "The time limit of one conversion in milliseconds (default: 60000).\n"
        ".SH FILES\n"
        ".TP\n.I ~/.local/share/quorvel/Schedule.ini\n"
        "The projects registered for scheduled publishing (in the data folder).\n"
        ".TP\n.I ~/.local/share/quorvel/Errors.txt\n"
        "What went wrong in scheduled runs (in the data folder).\n"
        ".TP\n.I ~/.config/quorvel/password.key\n"
        "The key that encrypts the FTP passwords in project files for this user.\n"
        "A project file copied to another user keeps its settings, but its passwords\n"
        "must be typed again.\n"
        ".TP\n.I /usr/share/quorvel/templates\n"
        "The starter templates that\n.B quorvel new \\-\\-starter\ncopies.\n"
        ".SH EXIT STATUS\n"
        ".TP\n.B 0\nDone.\n"
        ".TP\n.B 1\nFailed; the cause is on standard error (for\n.BR /auto ,\nalso in\n.IR Errors.txt ).\n"
        ".TP\n.B 2\nWrong usage.\n"
        ".SH EXAMPLES\n"
        "Make a project with the starter templates, add articles and build:\n"
        ".PP\n.RS\n.nf\n"
        ".B quorvel new site.prj \\-\\-starter \\-\\-output site\n"
        ".B quorvel add site.prj articles/\n"
        ".B quorvel build site.prj \\-\\-yes \\-\\-overwrite=all\n"
        ".fi\n.RE\n"
        ".SH SEE ALSO\n"
        ".BR cron (8),\n"
        ".BR systemd.timer (5)\n");
    return page;
}
