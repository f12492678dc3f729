#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QPair>

#include <vector>

// The INI form of the project file and of "Schedule.ini", held in memory and edited in place.
//
// Reading: a section starts at a line whose first character is "[" and whose last is "]"; an entry is
// key "=" value, split at the first "="; lines before the first section, lines without "=", blank
// lines and a line holding only character 26 are ignored. Section names and keys match case-blind
// (a..z), unless the names are file paths (SectionNames). Of two sections with one name, the first
// that holds entries is used (an empty one is not written back, so it must not hide a later one); of
// two keys with one name, the first.
//
// Writing: a changed key keeps its place, a new key goes to the end of its section, a new section to
// the end of the document. Each written section is followed by one empty line; a section without
// entries is left out. Every line ends with CR LF; a CR or LF inside a name, key or value is written as a
// space, so no text can add lines of its own.
//
// Line length: lines are neither cut when written nor when read, so no path or value is lost however
// long it is (older writers cut lines at 255 characters; such files read the same here).
class IniDocument
{
public:
    // How section names match. Names that are file paths ("Schedule.ini" names each section by a
    // project file) match as the file system compares paths (TextHelpers::pathsEqual).
    enum class SectionNames
    {
        CaseBlind,
        FilePaths
    };

    static IniDocument fromBytes(QByteArrayView bytes, SectionNames names = SectionNames::CaseBlind);
    QByteArray toBytes() const;

    bool hasSection(QByteArrayView section) const;
    // Names of the sections that hold entries, in document order (of duplicates, the first).
    QByteArrayList sectionNames() const;
    // Keys of a section in document order.
    QByteArrayList keys(QByteArrayView section) const;
    bool hasKey(QByteArrayView section, QByteArrayView key) const;
    // Every entry of a section as read or written (duplicate keys too), in document order.
    QList<QPair<QByteArray, QByteArray>> entries(QByteArrayView section) const;

    QByteArray value(QByteArrayView section, QByteArrayView key, const QByteArray& defaultValue = {}) const;
    // Decimal or "0x" hexadecimal; a missing key or a value that is no integer gives defaultValue.
    int integer(QByteArrayView section, QByteArrayView key, int defaultValue) const;
    // Read as an integer, non-zero true.
    bool flag(QByteArrayView section, QByteArrayView key, bool defaultValue) const;

    void setValue(QByteArrayView section, QByteArrayView key, const QByteArray& value);
    void setInteger(QByteArrayView section, QByteArrayView key, int value);
    // Adds an entry at the end of the section even when the section holds the key already: for a list
    // whose keys are file paths, which may differ only in letter case.
    void appendValue(QByteArrayView section, QByteArrayView key, const QByteArray& value);
    void setFlag(QByteArrayView section, QByteArrayView key, bool value);

    void removeKey(QByteArrayView section, QByteArrayView key);
    // Removes the section, with every other section of the same name.
    void eraseSection(QByteArrayView section);

private:
    struct Entry
    {
        QByteArray key;
        QByteArray value;
        bool removed = false;
    };
    struct Section
    {
        QByteArray name;
        std::vector<Entry> entries;
        QHash<QByteArray, qsizetype> keyIndex; // upper-cased key -> first live entry
        bool hasDuplicateKeys = false;
        bool erased = false;
    };

    QByteArray sectionKey(QByteArrayView name) const;
    qsizetype sectionPosition(QByteArrayView name) const;
    const Section* findSection(QByteArrayView name) const;
    Section* findSection(QByteArrayView name);
    Section& sectionForWriting(QByteArrayView name);
    static void addEntry(Section& section, QByteArray key, QByteArray value);

    SectionNames m_sectionNames = SectionNames::CaseBlind;
    std::vector<Section> m_sections;
    QHash<QByteArray, std::vector<qsizetype>> m_sectionIndex; // sectionKey(name) -> its sections in order
};
