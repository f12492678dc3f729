#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The entries of the list on a directory page, and of the linked page's list of directory pages:
// <p><a href="FILE">TEXT</a></p>, on a directory page with "<br>DESCRIPTION" after the link. The
// program writes them and, for a continuation build, reads the first one of an earlier page back,
// so both sides use these functions.

// Ends the list on a directory page; the links between the pages go right in front of it.
inline constexpr QByteArrayView PageEndAnchor("<a name=\"QRLDP\"></a>");

// One entry; the description follows the link only when it is not empty.
QByteArray ListEntry(const QByteArray& fileName, const QByteArray& text, const QByteArray& description = {});

// Where the first entry at or after `from` starts in pageText; -1 when there is none.
qsizetype FindListEntry(const QByteArray& pageText, qsizetype from = 0);

// The text of the entry that starts at `at` in pageText; empty when no entry starts there.
QByteArray ListEntryTextAt(const QByteArray& pageText, qsizetype at);
