/*
 * Turns the text of a remote directory listing into a map from file name to size. FilesOfListing()
 * cuts the text into lines and gives each to ParseMlsdLine() or, for a LIST reply, to
 * ParseListLine(), which tries the Unix form and then the DOS form. A line that neither form fits
 * is counted as unparsed, while a folder, a link or a file without a usable size is left out
 * without being counted.
 */
#include "FtpListing.h"

#include <QRegularExpression>
#include <QStringList>
#include <QStringTokenizer>

std::optional<FtpListingEntry> ParseMlsdLine(QStringView line)
{
    // The facts end at the first "; ", the name is everything after that space (it may hold spaces
    // and semicolons of its own).
    const qsizetype split = line.indexOf(u' ');
    // In "type=file;size=12; a.txt" the first space is at 18 with a semicolon at 17, so the name
    // starts at 19. A line without facts, or with nothing after the space, is turned away.
    if (split <= 0 || split + 1 >= line.size() || line[split - 1] != u';') {
        return std::nullopt;
    }
    FtpListingEntry entry;
    entry.name = line.sliced(split + 1).toString();
    bool typed = false;
    for (QStringView fact : qTokenize(line.first(split - 1), u';')) {
        const qsizetype eq = fact.indexOf(u'=');
        if (eq <= 0) {
            continue;
        }
        const QStringView key = fact.first(eq);
        const QStringView value = fact.sliced(eq + 1);
        if (key.compare(u"type", Qt::CaseInsensitive) == 0) {
            typed = true;
            entry.isFile = value.compare(u"file", Qt::CaseInsensitive) == 0;
        } else if (key.compare(u"size", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 size = value.toLongLong(&ok);
            // A size that is negative, not a number or too large becomes -1, and FilesOfListing()
            // then leaves the file out.
            entry.size = ok && size >= 0 ? size : -1;
        }
    }
    // Without a type fact nobody can tell a file from a folder, so the line counts as unreadable.
    if (!typed) {
        return std::nullopt;
    }
    return entry;
}

namespace {

// Unix: mode, links, owner, [group,] size, month, day, year or time, name. The name is what follows
// the date after exactly one blank, so names with spaces survive.
const QRegularExpression& unixListLine()
{
    // The group column is optional: in "-rw-r--r-- 1 owner 1234 Jan 01 12:00 a b.txt" the pattern
    // backs off until 1234 is the number before the month, and the name is "a b.txt".
    static const QRegularExpression pattern(
        QStringLiteral("^([-dlbcps])[-rwxsStTl+.@]{9}\\S*\\s+\\d+\\s+\\S+\\s+(?:\\S+\\s+)?(\\d+)\\s+"
                       "[A-Za-z]{3}\\s+\\d{1,2}\\s+(?:\\d{1,2}:\\d{2}|\\d{4})\\s(.+)$"));
    return pattern;
}

// DOS / IIS: date, time with AM/PM, "<DIR>" or the size, name.
const QRegularExpression& dosListLine()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{1,2}-\\d{1,2}-\\d{2,4}\\s+\\d{1,2}:\\d{2}(?:[AaPp][Mm])?\\s+(<DIR>|\\d+)\\s+(.+)$"));
    return pattern;
}

} // namespace

std::optional<FtpListingEntry> ParseListLine(QStringView line)
{
    // The order of the two forms does not matter for the result: a Unix line starts with a letter
    // or a dash, a DOS line with a digit.
    auto match = unixListLine().match(line);
    if (match.hasMatch()) {
        FtpListingEntry entry;
        const QChar type = match.capturedView(1).front();
        entry.isFile = type == u'-';
        entry.size = match.capturedView(2).toLongLong();
        entry.name = match.captured(3);
        if (type == u'l') {
            const qsizetype arrow = entry.name.indexOf(QStringLiteral(" -> "));
            // An arrow at the very start is kept as part of the name, so the name never becomes
            // empty.
            if (arrow > 0) {
                entry.name.truncate(arrow);
            }
        }
        return entry;
    }
    match = dosListLine().match(line);
    if (match.hasMatch()) {
        FtpListingEntry entry;
        entry.isFile = match.capturedView(1) != u"<DIR>";
        entry.size = entry.isFile ? match.capturedView(1).toLongLong() : -1;
        entry.name = match.captured(2);
        return entry;
    }
    return std::nullopt;
}

QHash<QString, qint64> FilesOfListing(const QString& text, bool mlsd, int* unparsed)
{
    QHash<QString, qint64> files;
    files.reserve(text.count(u'\n') + 1);
    int bad = 0;
    for (QStringView line : qTokenize(text, u'\n')) {
        // Lines may end in CR LF; a CR left in place would become part of the name.
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        if (line.trimmed().isEmpty() || (!mlsd && line.startsWith(u"total "))) {
            continue;
        }
        const auto entry = mlsd ? ParseMlsdLine(line) : ParseListLine(line);
        if (!entry) {
            ++bad;
        } else if (entry->isFile && entry->size >= 0 && !entry->name.contains(u'/')) {
            // A name that comes twice keeps the size of its last line.
            files.insert(entry->name, entry->size);
        }
    }
    if (unparsed) {
        *unparsed = bad;
    }
    return files;
}
