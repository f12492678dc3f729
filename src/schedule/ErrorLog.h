#pragma once

#include <QByteArrayList>
#include <QDateTime>
#include <QString>

#include <optional>

// "Errors.txt" in the program's data folder: one entry per project whose scheduled turn failed, and
// one line per notice. The file only grows. One that began with a UTF-16 byte-order mark stays UTF-16 (little-endian,
// FF FE); any other, and a new one, is 8-bit text in the code page.
struct ErrorLogEntry
{
    QString stamp; // the date and time as written, in the locale of the run that wrote it
    QString projectPath;
    QString message;
};

class ErrorLog
{
public:
    static QString defaultPath();

    // Loads the existing lines; a missing file gives an empty log. False with a message naming the
    // file when it exists but cannot be read (the log then starts empty and load() refuses to let
    // save() replace the unread file).
    [[nodiscard]] bool load(const QString& path, QString* error);

    // Appends one entry:
    //   (empty line)
    //   *** [<short date> <long time>] ***
    //   An error has occured when uploading files for project "<path>". The error message returned is:
    //   (empty line)
    //   <message>
    //   (empty line)
    void addEntry(const QString& projectPath, const QString& message, const QDateTime& when);

    // Appends a notice, something the user should know that is no failure, as one line of its own:
    //   *** [<short date> <long time>] *** Notice for project "<path>": <message>
    // unless the log holds the same notice for the project on the same day already (a turn every hour
    // would say it 24 times a day). True when it was appended.
    bool addNoticeOncePerDay(const QString& projectPath, const QString& message, const QDateTime& when);
    static QString noticeText(const QString& projectPath, const QString& message, const QDateTime& when);

    // Writes the whole log atomically in its encoding when an entry or a notice was added: a run
    // without problems leaves the file as it was (or absent). False with a message naming the file.
    [[nodiscard]] bool save(QString* error) const;

    qsizetype entryCount() const { return m_entries; }

    // The last entry of the loaded log, as addEntry() wrote it; nothing when the log holds none.
    std::optional<ErrorLogEntry> lastEntry() const;

    // The text of one entry, as addEntry() appends it (for standard error).
    static QString entryText(const QString& projectPath, const QString& message, const QDateTime& when);

private:
    QString m_path;
    QByteArrayList m_lines;
    bool m_wasUtf16 = false;
    bool m_unreadable = false;
    qsizetype m_entries = 0;
    bool m_changed = false; // an entry or a notice was added since load()
};
