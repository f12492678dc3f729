#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Marked blocks in the user's own site pages: a start and an end marker (HTML comments) with content
// between them that the program refills.

// The text with the block between the first start marker and the first end marker after it replaced:
// head, start marker, content, end marker, tail. Markers are found with a..z compared case-blind and
// come out as given. Text without a start marker is returned unchanged. When no end marker follows the
// start marker, the content and the end marker go right after the start marker and the rest of the
// text stays.
QByteArray WithMarkedBlock(const QByteArray& text, QByteArrayView startMarker, QByteArrayView endMarker,
                           const QByteArray& content);

// Reads the page at sourcePath, refills its marked block and writes the result to targetPath (which may
// be the same file), in the encoding the source was read in, every line ended by CR LF. The target is
// written also when the page has no start marker. False with a message naming the file on failure.
[[nodiscard]] bool ReplaceMarkedBlock(const QString& sourcePath, const QString& targetPath, QByteArrayView startMarker,
                                      QByteArrayView endMarker, const QByteArray& content, QString* error);
