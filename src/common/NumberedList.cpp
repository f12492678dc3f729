#include "NumberedList.h"

#include "TextHelpers.h"

#include <algorithm>
#include <climits>

namespace {

// The number of an entry's key after one of the prefixes, or -1. A number beyond every count a file can
// state reads as INT_MAX, which no count reaches: it only lifts the bound.
qsizetype numberOfListKey(QByteArrayView key, std::initializer_list<QByteArrayView> prefixes)
{
    for (const QByteArrayView prefix : prefixes) {
        if (key.size() <= prefix.size() || !TextHelpers::equalsCaseBlind(key.first(prefix.size()), prefix)) {
            continue;
        }
        const QByteArrayView digits = key.sliced(prefix.size());
        if (digits.size() > 1 && digits.front() == '0') {
            continue;
        }
        qint64 n = 0;
        bool allDigits = true;
        for (const char c : digits) {
            if (c < '0' || c > '9') {
                allDigits = false;
                break;
            }
            n = std::min<qint64>(n * 10 + (c - '0'), INT_MAX);
        }
        if (allDigits) {
            return qsizetype(n);
        }
    }
    return -1;
}

} // namespace

NumberedList readNumberedList(const IniDocument& ini, QByteArrayView section,
                              std::initializer_list<QByteArrayView> prefixes, int statedCount)
{
    NumberedList list;
    if (statedCount <= 0) {
        return list;
    }
    qsizetype highest = -1;
    for (const QByteArray& key : ini.keys(section)) {
        const qsizetype n = numberOfListKey(key, prefixes);
        if (n >= 0) {
            highest = std::max(highest, n);
            if (n < statedCount) {
                list.numbers.append(n);
            }
        }
    }
    list.count = std::min(qsizetype(statedCount), highest + 1);
    std::sort(list.numbers.begin(), list.numbers.end());
    list.numbers.erase(std::unique(list.numbers.begin(), list.numbers.end()), list.numbers.end());
    return list;
}
