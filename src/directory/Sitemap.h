#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The sitemap of the output folder (the sitemaps.org 0.9 protocol): every page's absolute address with
// the time its file was last written. Up to MaxSitemapAddresses addresses go into "sitemap.xml"; more
// are split into "sitemap-1.xml", "sitemap-2.xml", ... and "sitemap.xml" becomes the index of those.

inline constexpr qsizetype MaxSitemapAddresses = 50000;

struct SitemapPage
{
    QString fileName; // in the output folder
    QDateTime lastModified;
};

// Writes the sitemap (or the index and its numbered sitemaps) into outputFolder for pages published
// under siteAddress (normalized, with its trailing "/"). *written receives the full paths of the files
// written, the sitemap or index first. Numbered sitemaps the index written before listed and this one
// no longer needs (the site shrank) are deleted, and their file names go into *removed (when given) so
// that the server's copies can go too. False with a message naming the file and the cause.
[[nodiscard]] bool WriteSitemap(const QString& outputFolder, const QString& siteAddress,
                                const QList<SitemapPage>& pages, QStringList* written, QString* error,
                                QStringList* removed = nullptr);

// The file names of the pages the sitemap in outputFolder lists under siteAddress, through its index
// when it is one; empty when there is none or it cannot be read (it is then written anew).
QStringList ReadSitemapPages(const QString& outputFolder, const QString& siteAddress);

// Writes "robots.txt" with a "Sitemap:" line into outputFolder when the site address is the root of its
// host (crawlers read robots.txt nowhere else) and the folder holds no robots.txt of the user's own: one
// this program wrote is recognised by its first line and kept up to date. *written gets its path when
// written. False with a message only when writing failed.
[[nodiscard]] bool WriteRobotsSitemapLine(const QString& outputFolder, const QString& siteAddress, QString* written,
                                          QString* error);
