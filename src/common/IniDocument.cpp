/*
 * Parses INI bytes into a vector of sections, each with a vector of entries, and finds them again
 * through two hashes that hold positions in those vectors. m_sectionIndex leads from a folded
 * section name to its sections, and a section's keyIndex from an upper-cased key to the entry that
 * counts. Removing a key only marks its entry and erasing a section only empties it, because the
 * stored positions must stay right. Lookups by name rest on sectionPosition(), and setters reach
 * their section through sectionForWriting(), which adds a missing one. toBytes() then walks the
 * vectors in order and leaves out what is marked or empty.
 */
#include "IniDocument.h"

#include "TextHelpers.h"

using TextHelpers::upperAscii;

IniDocument IniDocument::fromBytes(QByteArrayView bytes, SectionNames names)
{
    IniDocument doc;
    doc.m_sectionNames = names;
    // Points into doc.m_sections, which may move its elements when it grows, so it is set anew
    // after each push_back. Null until the first section line.
    Section* current = nullptr;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n') {
            ++lineEnd;
        }
        const QByteArrayView line(p, lineEnd - p);
        p = lineEnd;
        // CR LF, a lone CR and a lone LF each end one line.
        if (p < end && *p == '\r') {
            ++p;
        }
        if (p < end && *p == '\n') {
            ++p;
        }
        // Empty lines must be dropped before front() and back() are called below.
        if (line.isEmpty() || (line.size() == 1 && line[0] == '\x1A')) {
            continue;
        }
        // Tested before the search for "=": "[k=v]" opens a section named "k=v", while "[a]=b" is
        // an entry with the key "[a]".
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            const QByteArray name = line.sliced(1, line.size() - 2).toByteArray();
            doc.m_sections.push_back(Section{name, {}, {}, false, false});
            doc.m_sectionIndex[doc.sectionKey(name)].push_back(qsizetype(doc.m_sections.size() - 1));
            current = &doc.m_sections.back();
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!current || eq < 0) {
            continue;
        }
        // Nothing is trimmed: "a =b=c" gives the key "a " and the value "b=c".
        addEntry(*current, line.first(eq).toByteArray(), line.sliced(eq + 1).toByteArray());
    }
    return doc;
}

// A line break inside a name, key or value (a file name may hold one) would start a line of its own and
// could forge entries; it is written as a space.
static void appendOneLine(QByteArray& out, const QByteArray& text)
{
    if (!text.contains('\r') && !text.contains('\n')) {
        out += text;
        return;
    }
    QByteArray flat = text;
    flat.replace('\r', ' ').replace('\n', ' ');
    out += flat;
}

QByteArray IniDocument::toBytes() const
{
    QByteArray out;
    for (const Section& s : m_sections) {
        // Each live entry's key is in keyIndex, so an empty keyIndex means that no live entry is
        // left, even when entries still holds removed ones.
        if (s.erased || s.keyIndex.isEmpty()) {
            continue;
        }
        out += '[';
        appendOneLine(out, s.name);
        out += "]\r\n";
        for (const Entry& e : s.entries) {
            if (e.removed) {
                continue;
            }
            appendOneLine(out, e.key);
            out += '=';
            appendOneLine(out, e.value);
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

void IniDocument::addEntry(Section& section, QByteArray key, QByteArray value)
{
    // Taken before key is moved from. A repeated key is stored but not indexed: after "A=1" and
    // "a=2", value() gives 1 for either spelling, and both lines are written back.
    const QByteArray upperKey = upperAscii(key);
    section.entries.push_back(Entry{std::move(key), std::move(value), false});
    if (section.keyIndex.contains(upperKey)) {
        section.hasDuplicateKeys = true;
    } else {
        section.keyIndex.insert(upperKey, qsizetype(section.entries.size() - 1));
    }
}

// Adding to m_sectionIndex and searching it must both fold names here. The mode has to be set
// before the first section is added, or names stored under the other folding would not be found.
QByteArray IniDocument::sectionKey(QByteArrayView name) const
{
    return m_sectionNames == SectionNames::FilePaths ? TextHelpers::pathKey(name) : upperAscii(name);
}

// Of the sections with one name, the first that holds entries is the one read and written; an empty
// one is never written back, so it must not hide a later one that is.
qsizetype IniDocument::sectionPosition(QByteArrayView name) const
{
    const auto it = m_sectionIndex.constFind(sectionKey(name));
    if (it == m_sectionIndex.cend()) {
        return -1;
    }
    for (qsizetype i : *it) {
        if (!m_sections[size_t(i)].keyIndex.isEmpty()) {
            return i;
        }
    }
    // All sections of this name are empty: the first is given, so that a write fills it instead of
    // adding another.
    return it->front();
}

const IniDocument::Section* IniDocument::findSection(QByteArrayView name) const
{
    const qsizetype i = sectionPosition(name);
    return i < 0 ? nullptr : &m_sections[size_t(i)];
}

IniDocument::Section* IniDocument::findSection(QByteArrayView name)
{
    const qsizetype i = sectionPosition(name);
    return i < 0 ? nullptr : &m_sections[size_t(i)];
}

// The reference holds only until another section is added, which may move the vector's elements.
IniDocument::Section& IniDocument::sectionForWriting(QByteArrayView name)
{
    if (Section* s = findSection(name)) {
        return *s;
    }
    m_sections.push_back(Section{name.toByteArray(), {}, {}, false, false});
    m_sectionIndex[sectionKey(name)].push_back(qsizetype(m_sections.size() - 1));
    return m_sections.back();
}

bool IniDocument::hasSection(QByteArrayView section) const
{
    const Section* s = findSection(section);
    return s && !s->keyIndex.isEmpty();
}

QByteArrayList IniDocument::sectionNames() const
{
    QByteArrayList names;
    for (qsizetype i = 0; i < qsizetype(m_sections.size()); ++i) {
        const Section& s = m_sections[size_t(i)];
        // With "[A]" empty, then "[a]" and "[A]" both holding entries, only the second is listed,
        // though toBytes() writes the third as well.
        if (s.erased || s.keyIndex.isEmpty() || sectionPosition(s.name) != i) {
            continue;
        }
        names.append(s.name);
    }
    return names;
}

QByteArrayList IniDocument::keys(QByteArrayView section) const
{
    QByteArrayList result;
    if (const Section* s = findSection(section)) {
        for (const Entry& e : s->entries) {
            if (!e.removed) {
                result.append(e.key);
            }
        }
    }
    return result;
}

QList<QPair<QByteArray, QByteArray>> IniDocument::entries(QByteArrayView section) const
{
    QList<QPair<QByteArray, QByteArray>> result;
    if (const Section* s = findSection(section)) {
        for (const Entry& e : s->entries) {
            if (!e.removed) {
                result.append({e.key, e.value});
            }
        }
    }
    return result;
}

bool IniDocument::hasKey(QByteArrayView section, QByteArrayView key) const
{
    const Section* s = findSection(section);
    return s && s->keyIndex.contains(upperAscii(key));
}

QByteArray IniDocument::value(QByteArrayView section, QByteArrayView key, const QByteArray& defaultValue) const
{
    const Section* s = findSection(section);
    if (!s) {
        return defaultValue;
    }
    const auto it = s->keyIndex.constFind(upperAscii(key));
    // A key that is present with an empty value gives that empty value, not defaultValue.
    return it == s->keyIndex.cend() ? defaultValue : s->entries[size_t(*it)].value;
}

int IniDocument::integer(QByteArrayView section, QByteArrayView key, int defaultValue) const
{
    if (!hasKey(section, key)) {
        return defaultValue;
    }
    bool ok = false;
    const int v = TextHelpers::parseInteger(QByteArrayView(value(section, key)), &ok);
    return ok ? v : defaultValue;
}

bool IniDocument::flag(QByteArrayView section, QByteArrayView key, bool defaultValue) const
{
    // The default passes through as 1 or 0, so it also stands in for text that is no integer.
    return integer(section, key, defaultValue ? 1 : 0) != 0;
}

void IniDocument::setValue(QByteArrayView section, QByteArrayView key, const QByteArray& value)
{
    Section& s = sectionForWriting(section);
    const auto it = s.keyIndex.constFind(upperAscii(key));
    if (it != s.keyIndex.cend()) {
        // The entry keeps its old key spelling, and later duplicates keep their own values.
        s.entries[size_t(*it)].value = value;
        return;
    }
    addEntry(s, key.toByteArray(), value);
}

void IniDocument::appendValue(QByteArrayView section, QByteArrayView key, const QByteArray& value)
{
    addEntry(sectionForWriting(section), key.toByteArray(), value);
}

void IniDocument::setInteger(QByteArrayView section, QByteArrayView key, int value)
{
    setValue(section, key, QByteArray::number(value));
}

void IniDocument::setFlag(QByteArrayView section, QByteArrayView key, bool value)
{
    setValue(section, key, value ? QByteArray("1") : QByteArray("0"));
}

void IniDocument::removeKey(QByteArrayView section, QByteArrayView key)
{
    Section* s = findSection(section);
    if (!s) {
        return;
    }
    const QByteArray upperKey = upperAscii(key);
    const auto it = s->keyIndex.constFind(upperKey);
    if (it == s->keyIndex.cend()) {
        return;
    }
    // Copied out because the iterator is no longer valid once the key is removed from the hash.
    const qsizetype removedAt = *it;
    s->entries[size_t(removedAt)].removed = true;
    s->keyIndex.remove(upperKey);
    // keyIndex named the first live entry, so another one with this key can only stand after
    // removedAt. With "A=1" and "a=2", the first removal makes 2 the value and a second one is
    // needed to drop the key.
    if (!s->hasDuplicateKeys) {
        return;
    }
    // A later entry with the same key, if the file held one, now becomes the key's value.
    for (size_t i = size_t(removedAt) + 1; i < s->entries.size(); ++i) {
        Entry& e = s->entries[i];
        if (!e.removed && upperAscii(e.key) == upperKey) {
            s->keyIndex.insert(upperKey, qsizetype(i));
            break;
        }
    }
}

void IniDocument::eraseSection(QByteArrayView section)
{
    const auto it = m_sectionIndex.constFind(sectionKey(section));
    if (it == m_sectionIndex.cend()) {
        return;
    }
    for (qsizetype i : *it) {
        Section& s = m_sections[size_t(i)];
        // The emptied section stays in the vector, so the positions of those after it still hold.
        s.erased = true;
        s.entries.clear();
        s.keyIndex.clear();
    }
    // Done last, as the loop reads the list that this frees. A later write to the name starts a
    // new section at the end of the document.
    m_sectionIndex.erase(it);
}
