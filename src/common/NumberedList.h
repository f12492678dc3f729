#pragma once

#include "IniDocument.h"

#include <QByteArrayView>
#include <QList>

#include <initializer_list>

// A list that an INI section keeps as numbered keys (File0, File1, ...), its length stored under a count
// key of its own. A list of several columns has one prefix per column (Headline<n>, FileName<n>,
// Description<n>). The key of entry n is a prefix followed by n as it is written: decimal digits without
// sign, blank or leading zero ("File01", "File+1" and "File 1" are no entry); prefixes match a..z
// case-blind, as keys do.
//
// Nothing the file says is trusted. The count is bounded: never below 0, never beyond the highest number
// a key of the list carries, plus one. And only the numbers whose keys are present are read: a damaged
// "NrFiles=2000000000" with one far-numbered key is one entry to read, not two thousand million, and a
// number no key carries is no entry.
struct NumberedList
{
    qsizetype count = 0;      // the stated count, bounded: where an entry added to the list goes
    QList<qsizetype> numbers; // below count and carried by a key of one of the prefixes; ascending, once each
};

// The list of the section under the count statedCount (read by the caller, who knows where the file
// keeps it).
NumberedList readNumberedList(const IniDocument& ini, QByteArrayView section,
                              std::initializer_list<QByteArrayView> prefixes, int statedCount);
