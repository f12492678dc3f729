// The marked block of a user's page refilled, on a page, markers and content of any bytes.
//
// Input: page, start marker, end marker and content, each after a "\n--\n" line.
#include "FuzzTarget.h"
#include "MarkedBlock.h"
#include "TextHelpers.h"

QUORVEL_FUZZ_TARGET(markedblock)
{
    const QByteArrayList parts = FuzzInput::split(FuzzInput::bytes(data, size), 4);
    const QByteArray& page = parts[0];
    const QByteArray& start = parts[1];
    const QByteArray& end = parts[2];
    const QByteArray& content = parts[3];

    const QByteArray refilled = WithMarkedBlock(page, start, end, content);
    // (An empty start marker is found at the start of every page.)
    if (TextHelpers::indexOfCaseBlind(page, start) < 0) {
        FUZZ_CHECK(refilled == page);
        return 0;
    }
    FUZZ_CHECK(refilled.contains(content));
    // Refilling again with the same content changes nothing more when the refilled page's markers are
    // found where they were put. Markers of arbitrary bytes may instead be found across the edge of the
    // content (an end marker "\n\n" after content ending in "\n"), or in the content itself; the next
    // refill then rightly takes that as the block. The program's own markers are fixed tags.
    const qsizetype startAt = TextHelpers::indexOfCaseBlind(page, start);
    const qsizetype contentAt = startAt + start.size();
    const bool markersWherePut = !end.isEmpty() && TextHelpers::indexOfCaseBlind(refilled, start) == startAt &&
                                 TextHelpers::indexOfCaseBlind(refilled, end, contentAt) == contentAt + content.size();
    if (markersWherePut) {
        FUZZ_CHECK(WithMarkedBlock(refilled, start, end, content) == refilled);
    }
    return 0;
}
