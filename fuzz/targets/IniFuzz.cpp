// The INI form (project files, "Schedule.ini") on any bytes: reading, every query, edits in place, and
// writing. What it writes must read back to the same document, before and after edits.
#include "FuzzTarget.h"
#include "IniDocument.h"

namespace {

// Parses bytes the writer has just produced and writes them again. Equal bytes mean that one pass
// already reaches the final form. The mode in names has to be the one the document was first read
// with, so that both passes treat section names alike.
void checkWrittenFormIsStable(const QByteArray& written, IniDocument::SectionNames names)
{
    FUZZ_CHECK(IniDocument::fromBytes(written, names).toBytes() == written);
}

void queryEverything(const IniDocument& doc)
{
    for (const QByteArray& section : doc.sectionNames()) {
        FUZZ_CHECK(doc.hasSection(section));
        for (const QByteArray& key : doc.keys(section)) {
            FUZZ_CHECK(doc.hasKey(section, key));
            (void)doc.value(section, key);
            (void)doc.integer(section, key, -1);
            (void)doc.flag(section, key, true);
        }
        (void)doc.entries(section);
    }
}

void editAndCheck(IniDocument& doc, IniDocument::SectionNames names)
{
    // Held as a copy of the names, so first and sections.back() still hold their text once the
    // document has changed.
    const QByteArrayList sections = doc.sectionNames();
    if (sections.isEmpty()) {
        doc.setValue("New", "Key", "value");
        FUZZ_CHECK(doc.value("New", "Key") == "value");
        return;
    }
    const QByteArray& first = sections.front();
    const QByteArrayList keys = doc.keys(first);
    doc.setValue(first, keys.front(), "edited");
    FUZZ_CHECK(doc.value(first, keys.front()) == "edited");
    doc.setInteger(first, "Count", -12);
    FUZZ_CHECK(doc.integer(first, "Count", 0) == -12);
    doc.appendValue(first, keys.back(), "appended");
    if (keys.size() > 1) {
        doc.removeKey(first, keys.at(1));
    }
    // With a single section this is the one edited above, so the write that follows also covers a
    // document that has just lost its edits.
    doc.eraseSection(sections.back());
    FUZZ_CHECK(!doc.hasSection(sections.back()));
    checkWrittenFormIsStable(doc.toBytes(), names);
}

} // namespace

QUORVEL_FUZZ_TARGET(ini)
{
    const FuzzInput::Options input = FuzzInput::options(FuzzInput::bytes(data, size));
    const auto names = input.has(0) ? IniDocument::SectionNames::FilePaths : IniDocument::SectionNames::CaseBlind;
    IniDocument doc = IniDocument::fromBytes(input.rest, names);
    queryEverything(doc);
    // Checked before the edits as well, so a failure here points to reading or writing and not to
    // an edit.
    checkWrittenFormIsStable(doc.toBytes(), names);
    editAndCheck(doc, names);
    return 0;
}
