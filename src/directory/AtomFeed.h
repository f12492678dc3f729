#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The site's Atom feed (RFC 4287), "feed.xml" in the output folder: the newest articles, newest first.
// The feed is also its own record: each build reads the feed it wrote before, so an article keeps the
// time it was first published for as long as it stays in the feed. It is always written in UTF-8,
// whatever code page the pages use, and says so.

struct FeedEntry
{
    QString title;
    QString link; // absolute; also the entry's id
    QString summary;
    QDateTime published; // first publication; never changes while the entry stays in the feed
};

struct FeedHeader
{
    QString title;
    QString subtitle;
    QString selfAddress; // where the feed itself is published; also the feed's id
    QString siteAddress;
};

inline const QString FeedFileName = QStringLiteral("feed.xml");

// The entries of a feed this program wrote, in the file's order. True with no entries when the file
// does not exist; false with a message naming the file when it cannot be read or is not a feed.
[[nodiscard]] bool ReadFeedEntries(const QString& path, QList<FeedEntry>* entries, QString* error);

// The feed after a build: the recent entries (newest first) on top, each keeping the publication time
// it had in the previous feed, then the previous entries that are not among them; at most maxEntries.
QList<FeedEntry> MergeFeedEntries(const QList<FeedEntry>& previous, const QList<FeedEntry>& recent,
                                  qsizetype maxEntries);

// The feed document.
QByteArray AtomFeedDocument(const FeedHeader& header, const QList<FeedEntry>& entries);
