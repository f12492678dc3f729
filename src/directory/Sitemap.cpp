/*
 * Writes and reads back the sitemap files of an output folder and maintains a robots.txt that
 * points to them. The files on disk are the only memory between runs: the earlier sitemap tells
 * which pages were listed and which numbered parts may be deleted, so it has to be read before it
 * is overwritten. Parts are written before the index that names them, and outdated ones are
 * deleted only after the new top file is in place. Reading is lenient and treats a missing or
 * damaged file as an empty list, while a failed write ends the call with false.
 */
#include "Sitemap.h"

#include "Disk.h"
#include "SiteAddress.h"
#include "TextFile.h"
#include "TextHelpers.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString SitemapNamespace = QStringLiteral("http://www.sitemaps.org/schemas/sitemap/0.9");
// The one entry point under which both forms are saved, a plain sitemap or an index, so a reader
// has to look at the root element to tell them apart.
const QString SitemapFileName = QStringLiteral("sitemap.xml");
// Existing files are recognised by this exact text. If it changes, a robots.txt written with the
// old text counts as the user's own and is no longer updated.
const QByteArray RobotsMarker = QByteArrayLiteral("# Written by Quorvel with the sitemap.");

QString w3cTime(const QDateTime& time)
{
    // Converting to UTC first makes the text end in "Z": 14:30 at two hours ahead of UTC is
    // written as 12:30:00Z.
    return time.toUTC().toString(Qt::ISODate);
}

QString numberedSitemapName(qsizetype number)
{
    // The form must stay in step with isNumberedSitemapName, or parts written here would not be
    // recognised for deletion later.
    return QStringLiteral("sitemap-") + QString::number(number) + QStringLiteral(".xml");
}

bool isNumberedSitemapName(const QString& name)
{
    // Accepts 1 to 999999999 without leading zeros: "sitemap-12.xml" matches, "sitemap-0.xml" and
    // "sitemap-01.xml" do not. This decides what may be deleted, and since only digits can vary, a
    // match cannot lead into another folder.
    static const QRegularExpression form(QStringLiteral("^sitemap-[1-9][0-9]{0,8}\\.xml$"));
    return form.match(name).hasMatch();
}

QByteArray urlSet(const QString& siteAddress, const QList<SitemapPage>& pages, qsizetype from, qsizetype count)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("urlset"));
    xml.writeDefaultNamespace(SitemapNamespace);
    // The caller must keep from + count within pages.size(), as nothing is checked here. A count
    // of 0 gives a urlset without entries.
    for (qsizetype i = from; i < from + count; ++i) {
        xml.writeStartElement(QStringLiteral("url"));
        xml.writeTextElement(QStringLiteral("loc"), SiteAddress::pageAddress(siteAddress, pages[i].fileName));
        // The date is left out when it is invalid, since it would otherwise be written as an empty
        // element.
        if (pages[i].lastModified.isValid()) {
            xml.writeTextElement(QStringLiteral("lastmod"), w3cTime(pages[i].lastModified));
        }
        xml.writeEndElement();
    }
    // Also closes the root element, which has no writeEndElement of its own.
    xml.writeEndDocument();
    return bytes;
}

QByteArray sitemapIndex(const QString& siteAddress, const QStringList& names)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("sitemapindex"));
    xml.writeDefaultNamespace(SitemapNamespace);
    for (const QString& name : names) {
        xml.writeStartElement(QStringLiteral("sitemap"));
        xml.writeTextElement(QStringLiteral("loc"), SiteAddress::pageAddress(siteAddress, name));
        // The current time fits because WriteSitemap has written all the named parts just before.
        xml.writeTextElement(QStringLiteral("lastmod"), w3cTime(QDateTime::currentDateTimeUtc()));
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return bytes;
}

bool writeSiteFile(const QString& path, const QByteArray& bytes, QStringList* written, QString* error)
{
    if (!TextFile::writeBytes(path, bytes, error, TextFile::WriteMode::Atomic)) {
        return false;
    }
    // Reached only after a successful write, so the list never names a file that failed.
    written->append(path);
    return true;
}

// The <loc> values of a sitemap or sitemap index, and whether it was an index.
QStringList listedLocations(const QString& path, bool* isIndex)
{
    QByteArray bytes;
    QString ignored;
    *isIndex = false;
    // Looking first makes a missing file an ordinary empty result. The read error is dropped
    // because callers treat both cases alike.
    if (!Disk::current().look(path, Disk::Links::Followed).isFile() || !TextFile::readBytes(path, &bytes, &ignored)) {
        return {};
    }
    QStringList locations;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == QLatin1String("sitemapindex")) {
            *isIndex = true;
        } else if (xml.name() == QLatin1String("loc")) {
            // Moves the reader on to the closing tag. A child element inside the address counts as
            // an XML error, which empties the result below.
            locations.append(xml.readElementText().trimmed());
        }
    }
    // One error anywhere discards all the addresses, even those read before it, so a truncated
    // file never passes for a shorter list. *isIndex may already be true by then.
    return xml.hasError() ? QStringList() : locations;
}

// The numbered sitemaps the index in outputFolder lists: the ones this program wrote. Nothing else of
// the folder is ever taken for one, so a user's own "sitemap-old.xml" or an unlisted file stays.
QStringList numberedSitemapsListed(const QString& prefix, const QString& siteAddress)
{
    bool isIndex = false;
    const QStringList top = listedLocations(prefix + SitemapFileName, &isIndex);
    QStringList names;
    // A plain sitemap lists pages, not parts, so nothing in it is up for deletion.
    if (!isIndex) {
        return names;
    }
    for (const QString& location : top) {
        const QString name = SiteAddress::fileNameOf(siteAddress, location);
        if (isNumberedSitemapName(name)) {
            names.append(name);
        }
    }
    return names;
}

// Deletes the numbered sitemaps of the earlier index that the new one does not list. One that cannot be
// deleted does no harm (nothing links to it any more) and is left.
void removeUnlisted(const QString& prefix, const QStringList& before, const QStringList& now, QStringList* removed)
{
    for (const QString& name : before) {
        // The order of the tests matters: the file is deleted even when removed is null, and a
        // name is reported only if its deletion succeeded.
        if (!now.contains(name) && QFile::remove(prefix + name) && removed) {
            removed->append(name);
        }
    }
}

} // namespace

bool WriteSitemap(const QString& outputFolder, const QString& siteAddress, const QList<SitemapPage>& pages,
                  QStringList* written, QString* error, QStringList* removed)
{
    const QString prefix = TextHelpers::WithTrailingSeparator(outputFolder);
    // Taken now because the write below replaces the index these names come from.
    const QStringList earlierParts = numberedSitemapsListed(prefix, siteAddress);
    if (pages.size() <= MaxSitemapAddresses) {
        if (!writeSiteFile(prefix + SitemapFileName, urlSet(siteAddress, pages, 0, pages.size()), written, error)) {
            return false;
        }
        // With an empty list of current parts, every numbered sitemap of the earlier index goes,
        // as when a site shrinks from 60,000 pages to 40,000.
        removeUnlisted(prefix, earlierParts, {}, removed);
        return true;
    }
    QStringList parts;
    QStringList partPaths;
    // For 120,000 pages, from is 0, 50,000 and 100,000, giving parts 1 to 3 with 50,000, 50,000
    // and 20,000 addresses.
    for (qsizetype from = 0; from < pages.size(); from += MaxSitemapAddresses) {
        parts.append(numberedSitemapName(parts.size() + 1));
        const qsizetype count = qMin(MaxSitemapAddresses, pages.size() - from);
        if (!writeSiteFile(prefix + parts.last(), urlSet(siteAddress, pages, from, count), &partPaths, error)) {
            return false;
        }
    }
    // Written after its parts, so that a failure among them leaves the earlier top file in place.
    if (!writeSiteFile(prefix + SitemapFileName, sitemapIndex(siteAddress, parts), written, error)) {
        return false;
    }
    // The parts were collected separately so that the index comes first in *written.
    written->append(partPaths);
    removeUnlisted(prefix, earlierParts, parts, removed);
    return true;
}

QStringList ReadSitemapPages(const QString& outputFolder, const QString& siteAddress)
{
    const QString prefix = TextHelpers::WithTrailingSeparator(outputFolder);
    bool isIndex = false;
    const QStringList top = listedLocations(prefix + SitemapFileName, &isIndex);
    QStringList pages;
    // Keeps repeated names, so a caller that needs each page once must filter them.
    const auto addPages = [&](const QStringList& locations) {
        for (const QString& location : locations) {
            const QString name = SiteAddress::fileNameOf(siteAddress, location);
            if (!name.isEmpty()) {
                pages.append(name);
            }
        }
    };
    if (!isIndex) {
        addPages(top);
        return pages;
    }
    for (const QString& location : top) {
        const QString part = SiteAddress::fileNameOf(siteAddress, location);
        bool nested = false;
        // Parts are read from the output folder by file name, not over the network. Skipping the
        // top file's own name and any part that is itself an index limits the reading to one
        // level.
        if (!part.isEmpty() && part != SitemapFileName) {
            const QStringList locations = listedLocations(prefix + part, &nested);
            if (!nested) {
                addPages(locations);
            }
        }
    }
    return pages;
}

bool WriteRobotsSitemapLine(const QString& outputFolder, const QString& siteAddress, QString* written, QString* error)
{
    // An address such as "/blog/" below the host's root ends here with success, and *written stays
    // untouched.
    if (QUrl(siteAddress).path() != QLatin1String("/")) {
        return true;
    }
    const QString path = TextHelpers::WithTrailingSeparator(outputFolder) + QStringLiteral("robots.txt");
    if (Disk::current().look(path, Disk::Links::Followed).exists()) {
        QByteArray existing;
        if (!TextFile::readBytes(path, &existing, error)) {
            return false;
        }
        // An empty robots.txt lacks the marker too, so it is left alone.
        if (!existing.startsWith(RobotsMarker)) {
            return true; // the user's own
        }
    }
    // The marker has to come first for the next run to recognise the file. The whole content is
    // replaced, so a changed site address leaves no old line behind.
    const QByteArray text =
        RobotsMarker + "\nSitemap: " + SiteAddress::pageAddress(siteAddress, SitemapFileName).toUtf8() + '\n';
    if (!TextFile::writeBytes(path, text, error, TextFile::WriteMode::Atomic)) {
        return false;
    }
    *written = path;
    return true;
}
