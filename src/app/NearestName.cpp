/*
 * Picks a suggestion for a mistyped name by counting the edits to each known name. Both sides are
 * upper-cased first, so case costs nothing, and the suggestion keeps the spelling of the known
 * list. When no name is near enough, a sole name that begins with the typed text is taken instead.
 */
#include "NearestName.h"

#include "TextHelpers.h"

#include <algorithm>
#include <vector>

namespace {

// Edits (insert, delete, change, swap of two neighbours) that turn a into b.
qsizetype editDistance(const QString& a, const QString& b)
{
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    // d[i][j] holds the edits from the first i letters of a to the first j of b. Row 0 and column
    // 0 are pure inserts and deletes, and each later cell needs the rows above it filled.
    std::vector<std::vector<qsizetype>> d(size_t(n + 1), std::vector<qsizetype>(size_t(m + 1)));
    for (qsizetype i = 0; i <= n; ++i) {
        d[size_t(i)][0] = i;
    }
    for (qsizetype j = 0; j <= m; ++j) {
        d[0][size_t(j)] = j;
    }
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const qsizetype cost = a[i - 1] == b[j - 1] ? 0 : 1;
            qsizetype best = std::min({d[size_t(i - 1)][size_t(j)] + 1, d[size_t(i)][size_t(j - 1)] + 1,
                                       d[size_t(i - 1)][size_t(j - 1)] + cost});
            // Counts two swapped neighbours as one edit: "NWE" to "NEW" costs 1, where two changes
            // would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                best = std::min(best, d[size_t(i - 2)][size_t(j - 2)] + 1);
            }
            d[size_t(i)][size_t(j)] = best;
        }
    }
    return d[size_t(n)][size_t(m)];
}

} // namespace

QString nearestName(const QString& typed, const QStringList& known)
{
    const QString wanted = TextHelpers::upperAscii(typed);
    // An empty text is the beginning of every name, so it gets no suggestion.
    if (wanted.isEmpty()) {
        return {};
    }
    QString best;
    qsizetype bestDistance = 0;
    QStringList startingWith;
    for (const QString& name : known) {
        const QString candidate = TextHelpers::upperAscii(name);
        if (candidate.startsWith(wanted)) {
            startingWith.append(name);
        }
        const qsizetype distance = editDistance(wanted, candidate);
        // On a tie the earlier name in the list stays.
        if (best.isEmpty() || distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    // A third of the letters wrong is still recognisable; more is another word.
    const qsizetype allowed = std::max<qsizetype>(1, wanted.size() / 3);
    if (!best.isEmpty() && bestDistance <= allowed) {
        return best;
    }
    // "COMP" is six edits from "COMPLETION", over the limit of 1, yet it is suggested if no other
    // name starts that way.
    return startingWith.size() == 1 ? startingWith.first() : QString();
}

QString didYouMean(const QString& typed, const QStringList& known)
{
    const QString nearest = nearestName(typed, known);
    return nearest.isEmpty() ? QString() : QStringLiteral(" (did you mean ") + nearest + QStringLiteral("?)");
}
