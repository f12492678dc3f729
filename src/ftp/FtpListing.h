#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

// One entry of a remote directory listing: only plain files count for publishing.
struct FtpListingEntry
{
    QString name;
    qint64 size = -1;
    bool isFile = false;
};

// A line of an MLSD reply ("type=file;size=1234;modify=...; name"). Nothing for a line that is not
// one; "." and ".." entries (cdir, pdir) come back as non-files.
std::optional<FtpListingEntry> ParseMlsdLine(QStringView line);

// A line of a LIST reply in the Unix form ("-rw-r--r-- 1 owner group 1234 Jan 01 12:00 name", also
// with a numeric owner or no group) or the DOS form ("01-31-24  10:15AM   1234 name", "<DIR>" for
// folders). A symbolic link is not a file ("name -> target" names the link). Nothing for other lines
// ("total 12", garbage).
std::optional<FtpListingEntry> ParseListLine(QStringView line);

// The plain files of a whole listing, name to size. unparsed counts the lines that were neither
// entries nor blank nor "total N".
QHash<QString, qint64> FilesOfListing(const QString& text, bool mlsd, int* unparsed);
