/*
 * Turns a list of entries into an Atom document and back again. The publication time makes the
 * round trip: ReadFeedEntries recovers it, MergeFeedEntries puts it on recent entries with the
 * same link, and AtomFeedDocument writes it out, so the old feed has to be read before it is
 * overwritten. The link ties the steps together: it is written as the entry's id, it is the key
 * for merging, and an entry without one is dropped on reading.
 */
#include "AtomFeed.h"

#include "Disk.h"
#include "TextFile.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString AtomNamespace = QStringLiteral("http://www.w3.org/2005/Atom");

// XML 1.0 cannot hold most control characters, not even escaped; article text may (a stray form
// feed from a word processor). They are left out.
QString xmlText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool control = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
        const bool surrogate = QChar::isSurrogate(c);
        // A surrogate pair is copied whole and ++i steps over its second half; a half on its own
        // falls through to the test below and is dropped.
        if (surrogate && QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            clean.append(text[i]);
            clean.append(text[++i]);
        } else if (!control && !surrogate && c != 0xFFFE && c != 0xFFFF) {
            clean.append(text[i]);
        }
    }
    return clean;
}

// Going through UTC makes the text end in "Z": 12:00 at +02:00 is written as 10:00:00Z.
QString atomTime(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODate);
}

void writeEntry(QXmlStreamWriter& xml, const FeedEntry& entry)
{
    xml.writeStartElement(QStringLiteral("entry"));
    xml.writeTextElement(QStringLiteral("title"), xmlText(entry.title));
    xml.writeEmptyElement(QStringLiteral("link"));
    xml.writeAttribute(QStringLiteral("href"), entry.link);
    xml.writeTextElement(QStringLiteral("id"), entry.link);
    xml.writeTextElement(QStringLiteral("published"), atomTime(entry.published));
    xml.writeTextElement(QStringLiteral("updated"), atomTime(entry.published));
    if (!entry.summary.isEmpty()) {
        xml.writeTextElement(QStringLiteral("summary"), xmlText(entry.summary));
    }
    xml.writeEndElement();
}

// One <entry> of a feed being read; the reader stands on its start tag.
FeedEntry readEntry(QXmlStreamReader& xml)
{
    FeedEntry entry;
    QDateTime updated;
    // Ends at the entry's end tag. Each branch has to consume its element completely, by
    // readElementText or skipCurrentElement, or the next call would step into its children.
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == QLatin1String("title")) {
            entry.title = xml.readElementText();
        } else if (name == QLatin1String("link")) {
            entry.link = xml.attributes().value(QStringLiteral("href")).toString();
            xml.skipCurrentElement();
        } else if (name == QLatin1String("summary")) {
            entry.summary = xml.readElementText();
        } else if (name == QLatin1String("published")) {
            entry.published = QDateTime::fromString(xml.readElementText().trimmed(), Qt::ISODate);
        } else if (name == QLatin1String("updated")) {
            updated = QDateTime::fromString(xml.readElementText().trimmed(), Qt::ISODate);
        } else {
            xml.skipCurrentElement();
        }
    }
    // Decided after the loop because the two times may come in either order.
    if (!entry.published.isValid()) {
        entry.published = updated;
    }
    return entry;
}

} // namespace

bool ReadFeedEntries(const QString& path, QList<FeedEntry>* entries, QString* error)
{
    entries->clear();
    if (!Disk::current().look(path, Disk::Links::Followed).exists()) {
        return true;
    }
    QByteArray bytes;
    if (!TextFile::readBytes(path, &bytes, error)) {
        return false;
    }
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("feed")) {
        *error = QStringLiteral("The feed ") + path + QStringLiteral(" is not an Atom feed.");
        return false;
    }
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("entry")) {
            const FeedEntry entry = readEntry(xml);
            // Without a link an entry could not be matched in MergeFeedEntries, and without a
            // valid time it would have none to hand on.
            if (!entry.link.isEmpty() && entry.published.isValid()) {
                entries->append(entry);
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // The loops above end in the same way at the end of the feed and at broken XML, so this test
    // is what tells them apart. Entries read before the error are discarded, so the caller is not
    // left with part of a feed.
    if (xml.hasError()) {
        *error = QStringLiteral("The feed ") + path + QStringLiteral(" cannot be read: ") + xml.errorString() +
                 QStringLiteral(" (line ") + QString::number(xml.lineNumber()) + u')';
        entries->clear();
        return false;
    }
    return true;
}

QList<FeedEntry> MergeFeedEntries(const QList<FeedEntry>& previous, const QList<FeedEntry>& recent,
                                  qsizetype maxEntries)
{
    QList<FeedEntry> merged;
    QSet<QString> links;
    // The first entry with a given link wins, which also drops duplicates within one list. With
    // maxEntries 3, recent C, B and previous B, A give C, B, A, where B has its title and summary
    // from recent and its time from previous.
    const auto add = [&](FeedEntry entry) {
        if (merged.size() >= maxEntries || links.contains(entry.link)) {
            return;
        }
        for (const FeedEntry& earlier : previous) {
            if (earlier.link == entry.link) {
                entry.published = earlier.published;
                break;
            }
        }
        links.insert(entry.link);
        merged.append(std::move(entry));
    };
    // Recent entries go in first, so when the limit is reached the previous ones are the first to
    // fall out.
    for (const FeedEntry& entry : recent) {
        add(entry);
    }
    for (const FeedEntry& entry : previous) {
        add(entry);
    }
    return merged;
}

QByteArray AtomFeedDocument(const FeedHeader& header, const QList<FeedEntry>& entries)
{
    QDateTime updated;
    // Takes the newest publication time instead of the clock, so the same header and entries give
    // the same document; a feed without a valid time uses the current time.
    for (const FeedEntry& entry : entries) {
        if (!updated.isValid() || entry.published > updated) {
            updated = entry.published;
        }
    }
    if (!updated.isValid()) {
        updated = QDateTime::currentDateTimeUtc();
    }

    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("feed"));
    xml.writeDefaultNamespace(AtomNamespace);
    xml.writeTextElement(QStringLiteral("title"), xmlText(header.title));
    if (!header.subtitle.isEmpty()) {
        xml.writeTextElement(QStringLiteral("subtitle"), xmlText(header.subtitle));
    }
    xml.writeEmptyElement(QStringLiteral("link"));
    xml.writeAttribute(QStringLiteral("rel"), QStringLiteral("self"));
    xml.writeAttribute(QStringLiteral("href"), header.selfAddress);
    xml.writeEmptyElement(QStringLiteral("link"));
    xml.writeAttribute(QStringLiteral("href"), header.siteAddress);
    xml.writeTextElement(QStringLiteral("id"), header.selfAddress);
    xml.writeTextElement(QStringLiteral("updated"), atomTime(updated));
    // A feed must name an author unless every entry does; the site stands for its writers.
    xml.writeStartElement(QStringLiteral("author"));
    xml.writeTextElement(QStringLiteral("name"), xmlText(header.title));
    xml.writeEndElement();
    for (const FeedEntry& entry : entries) {
        writeEntry(xml, entry);
    }
    // Also closes the feed element, which is still open here.
    xml.writeEndDocument();
    return bytes;
}
