#pragma once

// The sitemap, the feed and the pages as real parsers see them: libxml2's xmllint, the feedparser
// module of Debian's Python, tidy and Python's html.parser. A test without one of them skips (QSKIP) through the
// *Available checks.

#include <QJsonObject>
#include <QList>
#include <QString>

// True when xmllint can be run; *why says what is missing otherwise.
bool xmllintAvailable(QString* why);
// xmllint --noout [--schema schema] path: empty when accepted, else what xmllint said.
QString xmllintProblems(const QString& path, const QString& schema = QString());

// True when /usr/bin/python3 can import feedparser; *why says what is missing otherwise.
bool feedparserAvailable(QString* why);

// What feedparser makes of a feed file: "bozo" (true when it found the feed broken), "bozo_exception",
// "version", "title", and "entries", each entry with "title", "link", "id", "summary", "published"
// (as the feed gives it).
QJsonObject parseFeed(const QString& path);

// True when tidy can be run; *why says what is missing otherwise.
bool tidyAvailable(QString* why);
// tidy -errors on an HTML page: empty when it finds neither errors nor warnings, else the path and
// what tidy said.
QString tidyProblems(const QString& path);

// The head of an HTML page (UTF-8) as Python's html.parser reads it: "canonical" (the href),
// "description", "og" (every og:* and article:* property and its content), "time" (the first
// <time datetime>).
QJsonObject parsePageHead(const QString& path);
