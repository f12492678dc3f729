#include "HtmlText.h"

#include "TextHelpers.h"

#include <QByteArray>

namespace HtmlText {

namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNameChar(char c)
{
    return isLetter(c) || (c >= '0' && c <= '9') || c == '#';
}

// The elements whose whole content is left alone.
bool isProtectedElement(const QByteArray& lowerName)
{
    for (const char* name : {"a", "code", "pre", "kbd", "samp", "script", "style", "textarea"}) {
        if (lowerName == name) {
            return true;
        }
    }
    return false;
}

// The end (one past ">") of the tag or comment starting at html[at] == '<', or -1 when it is no tag.
qsizetype tagEnd(QByteArrayView html, qsizetype at)
{
    if (html.sliced(at).startsWith("<!--")) {
        const qsizetype close = html.indexOf("-->", at + 4);
        return close < 0 ? html.size() : close + 3;
    }
    if (at + 1 >= html.size() ||
        !(isLetter(html[at + 1]) || html[at + 1] == '/' || html[at + 1] == '!' || html[at + 1] == '?')) {
        return -1;
    }
    // A ">" inside a quoted attribute value does not end the tag.
    char quote = 0;
    for (qsizetype i = at + 1; i < html.size(); ++i) {
        const char c = html[i];
        if (quote) {
            if (c == quote) {
                quote = 0;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return html.size();
}

QByteArray lowerTagName(QByteArrayView html, qsizetype at)
{
    QByteArray name;
    for (qsizetype i = at; i < html.size() && isLetter(html[i]); ++i) {
        name.append(char(html[i] | 0x20));
    }
    return name;
}

} // namespace

std::vector<bool> runningTextMask(QByteArrayView html)
{
    std::vector<bool> mask(size_t(html.size()), true);
    qsizetype i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '&') {
            qsizetype j = i + 1;
            while (j < html.size() && j - i < 34 && isNameChar(html[j])) {
                ++j;
            }
            if (j < html.size() && html[j] == ';' && j > i + 1) {
                std::fill(mask.begin() + i, mask.begin() + j + 1, false);
                i = j + 1;
                continue;
            }
            ++i;
            continue;
        }
        if (c != '<') {
            ++i;
            continue;
        }
        const qsizetype end = tagEnd(html, i);
        if (end < 0) {
            ++i;
            continue;
        }
        qsizetype protectedEnd = end;
        const QByteArray name = html[i + 1] == '/' ? QByteArray() : lowerTagName(html, i + 1);
        if (!name.isEmpty() && isProtectedElement(name)) {
            // "</a" must not be taken for the start of "</abbr>".
            const QByteArray closing = "</" + name;
            qsizetype close = TextHelpers::indexOfCaseBlind(html, closing, end);
            while (close >= 0 && close + closing.size() < html.size() && isLetter(html[close + closing.size()])) {
                close = TextHelpers::indexOfCaseBlind(html, closing, close + 1);
            }
            if (close < 0) {
                protectedEnd = html.size();
            } else {
                const qsizetype closeEnd = tagEnd(html, close);
                protectedEnd = closeEnd < 0 ? close + name.size() + 2 : closeEnd;
            }
        }
        std::fill(mask.begin() + i, mask.begin() + protectedEnd, false);
        i = protectedEnd;
    }
    return mask;
}

} // namespace HtmlText
