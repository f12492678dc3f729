/*
 * Finds the keyword in upper-cased copies, then splices the markers into the original bytes at the
 * same offsets, so upper-casing must keep the length.
 */
#include "KeywordEmphasis.h"

#include "TextHelpers.h"

QByteArray EmphasizeKeyword(QByteArrayView text, QByteArrayView keyword, QByteArrayView open, QByteArrayView close)
{
    if (keyword.isEmpty()) {
        return text.toByteArray();
    }
    const QByteArray upperText = TextHelpers::upperAscii(text);
    const QByteArray upperKeyword = TextHelpers::upperAscii(keyword);
    const qsizetype k = keyword.size();
    qsizetype p = upperText.indexOf(upperKeyword);
    // For "cat" in "cats cat", the match at 0 is rejected for its "s" and the one at 5 ends the
    // text.
    while (p >= 0) {
        const qsizetype after = p + k;
        // This test comes first because text[after] would be out of range here.
        if (after == text.size()) {
            break;
        }
        const char c = text[after];
        if (c == ' ' || c == ',' || c == '.' || c == ';') {
            break;
        }
        // Occurrences overlapping a rejected one are not looked at.
        p = upperText.indexOf(upperKeyword, after);
    }
    if (p < 0) {
        return text.toByteArray();
    }
    QByteArray out;
    out.reserve(text.size() + open.size() + close.size());
    out.append(text.first(p)).append(open).append(text.sliced(p, k)).append(close).append(text.sliced(p + k));
    return out;
}
