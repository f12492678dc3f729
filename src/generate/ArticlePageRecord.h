#pragma once

#include "ArticleTemplate.h"
#include "Disk.h"
#include "Project.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What the last build of a project made from each article, so that the next one can tell, from one
// look at the article file and one at its page, that the page already holds what it would make,
// without reading the article or rendering the page. The record is a file in the program's data
// folder ("ArticlePageRecords", one per project and output folder), written atomically and never
// inside the site. A missing, damaged or foreign record is an empty one: every article is made in
// full, which costs time but never a page.
//
// An entry stands for one article of the list (at one value of the prefix counter, when page names
// carry it):
// - the article file's identity (FileIdentity.h) when it was read;
// - what the run keeps of the article besides its page (headlines, description, first body line);
//   the page name is made again from the path, the settings and the counter;
// - the page file's identity at a moment the page was found to hold the bytes made from the article
//   and was left alone (an identity from before a write could come back with a restored backup of the
//   folder, holding the old bytes).
// The whole record is bound to one context: the running program file and Qt, the code page, the output
// folder, the article template and every setting a page could depend on. A change to any of them
// leaves the record unused, and the next build replaces it.
//
// Entries are kept only for regular files (no links) in folders whose file system keeps trustworthy
// times (trustsFileTimes), that had settled (no change for IdentityRule::DefaultSettleMs before the
// run began, on the disk's clock), and never on Windows. The record keeps at most MaxBytes of entries;
// articles after that are always made in full, which bounds its memory on very large projects.
//
// Two objects, one for each side of a run: the record the last build left (LoadedArticlePageRecord),
// loaded when the run begins and never changed after, which the read-ahead worker may consult from
// its own thread to skip reading an article; and the record this run leaves (NewArticlePageRecord),
// which only the run's thread adds to and saves, in list order, once it has decided in an article's
// turn that the page is already made.
class LoadedArticlePageRecord
{
public:
    struct Entry
    {
        QByteArray sourceId;     // the article file's identity when it was read
        int prefixAfter = 0;     // the prefix counter after the article's page was named
        QByteArray headline;     // ArticleEntry::Headline
        QByteArray pageHeadline; // ArticlePage::headline
        QByteArray description;  // ArticleEntry::Description
        bool hasBody = false;    // the article has at least one body line
        QByteArray firstBodyLine;
        QByteArray pageId;     // the page file's identity while it held the article's page
        QByteArrayView stored; // the entry as the loaded record holds it; empty for a new one
    };

    static constexpr qsizetype MaxBytes = 6 * 1024 * 1024;

    // The context a run's pages are made in (see above); empty when no record can be kept.
    static QByteArray contextOf(const Project& project, const ArticleTemplate& articleTemplate,
                                const QString& folderPrefix);

    // Loads the record for this project and output folder when it was made in context; otherwise
    // starts empty. nowMs: the disk's clock when the run began (file identities are taken against
    // it). An empty context leaves the record off: nothing is found and nothing is kept. Everything
    // after this is const: safe from several threads at once.
    void open(const Project& project, const QString& outputFolder, const QByteArray& context, qint64 nowMs);
    bool isOn() const { return !m_context.isEmpty(); }
    // Whether the loaded record holds any entry (the run may then find articles in it).
    bool holdsEntries() const { return !m_entries.isEmpty(); }

    // The identity the record takes for an article from one look at it (Disk::look); empty where it
    // keeps none.
    QByteArray articleIdentity(const QString& source, const FileLook& look) const;
    // Whether a page can have an identity at all: when not, deciding about a page needs no look at it.
    bool takesPageIdentities() const { return isOn() && m_outputTrusted; }
    // The identity the record takes for a page from one look at it; empty where it keeps none.
    QByteArray pageIdentity(const FileLook& look) const;

    // The entry of the last build for this article at this prefix counter, read from the loaded
    // record now; none when there is none.
    std::optional<Entry> find(const QString& source, int prefixBefore) const;

private:
    friend class NewArticlePageRecord;
    QByteArray keyOf(const QString& source, int prefixBefore) const;

    QString m_path;
    QByteArray m_context;
    QByteArray m_header; // what every record of this context begins with
    qint64 m_nowMs = 0;
    bool m_counterInNames = false; // page names carry the prefix counter: entries are kept under it
    QStringList m_trustedFolders;  // the article folders whose file system keeps trustworthy times (few)
    bool m_outputTrusted = false;
    QByteArray m_loaded; // the file as read, when it begins with m_header
    // Where each entry of m_loaded lies, by its key (source path in UTF-8, a NUL and the prefix counter,
    // pointing into m_loaded). Entries are read only when an article asks for them: reading a
    // thousand entries up front would hold up the first page.
    QHash<QByteArray, QByteArrayView> m_entries;
};

// The record a run leaves: on the run's thread only, kept in list order and saved when the article
// pages are done.
class NewArticlePageRecord
{
public:
    using Entry = LoadedArticlePageRecord::Entry;

    // loaded: opened, and outliving this object.
    explicit NewArticlePageRecord(const LoadedArticlePageRecord& loaded);

    // Adds an entry (an entry found in the loaded record is copied as it stands). Entries without both
    // identities are not kept.
    void keep(const QString& source, int prefixBefore, const Entry& entry);

    // Writes the record when it differs from the one loaded. False when it could not be written (the
    // old record then stays, which is always safe).
    bool save();

private:
    void appendEntry(const QString& source, int prefixBefore, const Entry& entry);
    void takeMadeFromLoaded();

    const LoadedArticlePageRecord& m_loaded;
    // The record as it is written: the first m_madeFromLoaded bytes of the loaded one while it keeps
    // what it found in the same order (not copied), else m_made.
    qsizetype m_madeFromLoaded = 0;
    QByteArray m_made;
    bool m_full = false; // m_made reached MaxBytes
};
