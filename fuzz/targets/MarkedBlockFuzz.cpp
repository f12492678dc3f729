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
    // Refilling again with the same content changes nothing more, as long as the content holds no
    // marker of its own (which the next refill would rightly take as the block's end).
    const bool contentHoldsMarker = TextHelpers::indexOfCaseBlind(content, start) >= 0 ||
                                    (!end.isEmpty() && TextHelpers::indexOfCaseBlind(content, end) >= 0);
    if (!end.isEmpty() && !contentHoldsMarker) {
        FUZZ_CHECK(WithMarkedBlock(refilled, start, end, content) == refilled);
    }
    return 0;
}
