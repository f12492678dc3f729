#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The numbered links between the directory pages of a run: "[1] [2] [3]", the page's own number
// without a link. A page's number is its place in paths counted from 1.

// The links block for the page at position (from 0) in paths, as one piece of text: the QRLLinks
// anchor, then "<p>", the items separated by single spaces, "</p>".
QByteArray PageLinksBlock(int position, const QStringList& paths);

// Puts the links block into page text (lines joined with CR LF): an older block (from its QRLLinks
// anchor up to the QRLDP anchor that follows it) is removed, and the new block goes right before the
// first QRLDP anchor, or at the very start of a page that has none. Anchors are found case-blind.
QByteArray WithPageLinks(const QByteArray& pageText, const QByteArray& block);

// Rewrites the page file at pagePath with its links block, in the encoding it was read in (UTF-16 LE
// with FF FE when it began with a byte-order mark, else 8-bit), every line ended by CR LF. False with
// a message naming the file when it cannot be read or written.
[[nodiscard]] bool WritePageLinks(const QString& pagePath, int position, const QStringList& paths, QString* error);
