#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The numbered links between the directory pages of a run: "[1] [2] [3]", the page's own number
// without a link. A page's number is its place in paths counted from 1.

// The links blocks of every page of one list of paths. Each page's block holds an item for every
// page, so the blocks of all pages together grow with the square of the number of pages: the items
// are made once, and a page's block is copied together from them.
class PageLinksBlocks
{
public:
    explicit PageLinksBlocks(const QStringList& paths);

    // The block for the page at position (from 0): the QRLLinks anchor, then "<p>", the items
    // separated by single spaces, "</p>".
    QByteArray block(int position) const;

    const QStringList& paths() const { return m_paths; }

private:
    QStringList m_paths;
    QByteArray m_linked;          // every page's linked item, each followed by a space
    QList<qsizetype> m_itemStart; // where each item starts in m_linked; one more for the end
};

// PageLinksBlocks(paths).block(position).
QByteArray PageLinksBlock(int position, const QStringList& paths);

// Puts the links block into page text (lines joined with CR LF): an older block (from its QRLLinks
// anchor up to the QRLDP anchor that follows it) is removed, and the new block goes right before the
// first QRLDP anchor, or at the very start of a page that has none. Anchors are found case-blind.
QByteArray WithPageLinks(const QByteArray& pageText, const QByteArray& block);

// The bytes of a page file that was written from pageText (TextFile::write) and then given its
// links block by WritePageLinks, made without the file: a page is written once, with its links.
QByteArray LinkedPageBytes(const QByteArray& pageText, bool asUtf16, const QByteArray& block);

// Rewrites the page file at pagePath with its links block, in the encoding it was read in (UTF-16 LE
// with FF FE when it began with a byte-order mark, else 8-bit), every line ended by CR LF. False with
// a message naming the file when it cannot be read or written.
[[nodiscard]] bool WritePageLinks(const QString& pagePath, const QByteArray& block, QString* error);
[[nodiscard]] bool WritePageLinks(const QString& pagePath, int position, const QStringList& paths, QString* error);
