#include "ArticlePage.h"
#include "TextHelpers.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Article tokens are replaced one after the other, each over the whole text as the earlier ones left
// it: a value may bring new tokens for later names, and a token may even form where a value meets
// the text around it. Doing that literally costs a pass over the page per token, which an article
// with thousands of tokens and a large body turns into minutes. The text is therefore kept as a
// chain of runs and "%" marks. "%NAME%" (NAME without "%") stands in the text exactly where a mark is
// followed by the run NAME and another mark, so the marks whose following run is short enough to be
// a name are indexed by that run, upper-cased. A replacement then touches only its occurrences and
// the runs beside them.

namespace {

constexpr int NoNode = -1;

class TokenText
{
public:
    TokenText(const QByteArray& text, const QSet<QByteArray>& upperNames, qsizetype longestName)
        : m_names(upperNames), m_longest(longestName)
    {
        m_sources.push_back(text);
        int last = NoNode;
        appendParts(0, &last);
        for (int n = m_head; n != NoNode; n = m_nodes[n].next) {
            if (m_nodes[n].mark) {
                indexCellAfter(n);
            }
        }
    }

    // Replaces every "%" + name + "%" (name holds no "%") by value, left to right, case-blind a..z.
    void replace(const QByteArray& name, const QByteArray& value);

    QByteArray text() const
    {
        qsizetype total = 0;
        for (int n = m_head; n != NoNode; n = m_nodes[n].next) {
            total += m_nodes[n].mark ? 1 : m_nodes[n].length;
        }
        QByteArray out;
        out.reserve(total);
        for (int n = m_head; n != NoNode; n = m_nodes[n].next) {
            const Node& node = m_nodes[n];
            if (node.mark) {
                out.append('%');
            } else {
                out.append(m_sources[node.source].constData() + node.offset, node.length);
            }
        }
        return out;
    }

private:
    struct Node
    {
        int prev = NoNode;
        int next = NoNode;
        bool mark = false; // a "%"; otherwise a run of text without "%", never empty
        bool alive = true;
        int source = 0; // the run: m_sources[source] from offset, length bytes
        qsizetype offset = 0;
        qsizetype length = 0;
    };

    // The run after a mark up to the next mark.
    struct Cell
    {
        bool fits = false;
        QByteArray upper;
        int closing = NoNode;
    };

    // A node of its own, reusing one that was taken out: a long run of replacements then needs no
    // more memory than the text it leaves.
    int newNode(bool mark, int source, qsizetype offset, qsizetype length)
    {
        Node node;
        node.mark = mark;
        node.source = source;
        node.offset = offset;
        node.length = length;
        if (!m_free.empty()) {
            const int reused = m_free.back();
            m_free.pop_back();
            m_nodes[reused] = node;
            return reused;
        }
        m_nodes.push_back(node);
        return int(m_nodes.size() - 1);
    }

    // Links new nodes for m_sources[source] after *last (NoNode: at the head); *last becomes the last
    // of them. The node that followed *last is left for the caller to link.
    void appendParts(int source, int* last)
    {
        const QByteArray& s = m_sources[source];
        qsizetype at = 0;
        while (at < s.size()) {
            const qsizetype percent = s.indexOf('%', at);
            const qsizetype end = percent < 0 ? s.size() : percent;
            if (end > at) {
                linkAfter(newNode(false, source, at, end - at), last);
            }
            if (percent < 0) {
                break;
            }
            linkAfter(newNode(true, source, percent, 1), last);
            at = percent + 1;
        }
    }

    void linkAfter(int node, int* last)
    {
        m_nodes[node].prev = *last;
        if (*last == NoNode) {
            m_head = node;
        } else {
            m_nodes[*last].next = node;
        }
        *last = node;
    }

    // The cell after a mark when its run is one of the names, upper-cased, and a mark closes it.
    Cell cellAfter(int mark) const
    {
        Cell cell;
        QVarLengthArray<char, 64> upper;
        for (int n = m_nodes[mark].next; n != NoNode; n = m_nodes[n].next) {
            const Node& node = m_nodes[n];
            if (node.mark) {
                const auto name = m_names.constFind(QByteArray::fromRawData(upper.constData(), upper.size()));
                if (name != m_names.constEnd()) {
                    cell.fits = true;
                    cell.upper = *name;
                    cell.closing = n;
                }
                return cell;
            }
            if (upper.size() + node.length > m_longest) {
                return cell;
            }
            const char* run = m_sources[node.source].constData() + node.offset;
            for (qsizetype i = 0; i < node.length; ++i) {
                const char c = run[i];
                upper.append(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
            }
        }
        return cell; // the last run has no closing mark
    }

    void indexCellAfter(int mark)
    {
        const Cell cell = cellAfter(mark);
        if (cell.fits) {
            m_cells[cell.upper].push_back(mark);
        }
    }

    // The mark that opens the run holding node (node itself when it is a mark), or NoNode when that
    // run is the first one or longer than any name.
    int openingMark(int node) const
    {
        qsizetype length = 0;
        for (int n = node; n != NoNode; n = m_nodes[n].prev) {
            if (m_nodes[n].mark) {
                return n;
            }
            length += m_nodes[n].length;
            if (length > m_longest) {
                return NoNode;
            }
        }
        return NoNode;
    }

    void replaceOccurrence(int mark, int closing, int valueSource);

    std::vector<QByteArray> m_sources; // the text, then each value that was put in
    std::vector<Node> m_nodes;         // nodes taken out are marked not alive and listed in m_free
    std::vector<int> m_free;
    int m_head = NoNode;
    const QSet<QByteArray> m_names; // every name, upper-cased: only runs that are one are indexed
    const qsizetype m_longest;
    // Upper-cased name -> marks that were followed by it. Entries go stale as the text changes (and
    // a node may since stand for something else); each is checked again before it is used.
    QHash<QByteArray, std::vector<int>> m_cells;
};

// Takes out the mark, its run and the closing mark, and links the value's nodes in their place.
void TokenText::replaceOccurrence(int mark, int closing, int valueSource)
{
    const int before = m_nodes[mark].prev;
    const int after = m_nodes[closing].next;
    for (int n = mark;; n = m_nodes[n].next) {
        m_nodes[n].alive = false;
        m_free.push_back(n);
        if (n == closing) {
            break;
        }
    }
    int last = before;
    if (before == NoNode) {
        m_head = NoNode;
    }
    appendParts(valueSource, &last);
    if (last == NoNode) {
        m_head = after;
    } else {
        m_nodes[last].next = after;
    }
    if (after != NoNode) {
        m_nodes[after].prev = last;
    }
    // The run where the value begins has changed, and every mark of the value opens a new run.
    if (before != NoNode) {
        const int opening = openingMark(before);
        if (opening != NoNode) {
            indexCellAfter(opening);
        }
    }
    for (int n = before == NoNode ? m_head : m_nodes[before].next; n != after; n = m_nodes[n].next) {
        if (m_nodes[n].mark) {
            indexCellAfter(n);
        }
    }
}

void TokenText::replace(const QByteArray& name, const QByteArray& value)
{
    const QByteArray key = TextHelpers::upperAscii(name);
    const auto found = m_cells.find(key);
    if (found == m_cells.end()) {
        return;
    }
    const std::vector<int> candidates = std::move(found.value());
    m_cells.erase(found);

    // Occurrences as they stand now: mark -> its closing mark.
    std::unordered_map<int, int> closingOf;
    for (int mark : candidates) {
        if (!m_nodes[mark].alive || !m_nodes[mark].mark || closingOf.count(mark) != 0) {
            continue;
        }
        const Cell cell = cellAfter(mark);
        if (cell.fits && cell.upper == key) {
            closingOf.emplace(mark, cell.closing);
        }
    }
    // Left to right, an occurrence whose opening mark closed the one before is not one: in
    // "%A%A%A%" the first and the third are replaced. Each chain of touching occurrences starts at
    // one that no other closes.
    std::unordered_set<int> closings;
    for (const auto& [mark, closing] : closingOf) {
        closings.insert(closing);
    }
    std::vector<std::pair<int, int>> picked;
    for (const auto& [start, unused] : closingOf) {
        if (closings.count(start) != 0) {
            continue;
        }
        for (auto at = closingOf.find(start); at != closingOf.end();) {
            picked.emplace_back(at->first, at->second);
            const auto consumed = closingOf.find(at->second);
            if (consumed == closingOf.end()) {
                break;
            }
            at = closingOf.find(consumed->second);
        }
    }
    if (picked.empty()) {
        return;
    }
    m_sources.push_back(value);
    const int valueSource = int(m_sources.size() - 1);
    for (const auto& [mark, closing] : picked) {
        replaceOccurrence(mark, closing, valueSource);
    }
}

// The plain form: each token over the whole text in turn. Used for names that hold "%" themselves,
// which the chain of runs cannot index.
void replaceOneToken(QByteArray& text, const QByteArray& name, const QByteArray& value)
{
    const QByteArray needle = '%' + name + '%';
    QByteArray replaced = replaceAllCaseBlind(text, needle, value);
    if (replaced.size() != text.size() || replaced != text) {
        text = std::move(replaced);
    }
}

} // namespace

void replaceArticleTokens(QByteArray& text, const QList<QPair<QByteArray, QByteArray>>& tokens)
{
    if (tokens.isEmpty() || !text.contains('%')) {
        return; // every token starts with "%", and only a found token adds text
    }
    // A text made mostly of "%" would need a node for each; it is cheaper to take it token by token.
    constexpr qsizetype mostMarks = 1 << 20;
    if (text.count('%') > mostMarks) {
        for (const auto& [name, value] : tokens) {
            replaceOneToken(text, name, value);
        }
        return;
    }
    qsizetype longest = 0;
    QSet<QByteArray> upperNames;
    for (const auto& [name, value] : tokens) {
        if (!name.contains('%')) {
            longest = std::max(longest, name.size());
            upperNames.insert(TextHelpers::upperAscii(name));
        }
    }
    std::optional<TokenText> chain;
    for (const auto& [name, value] : tokens) {
        if (name.contains('%')) {
            if (chain) {
                text = chain->text();
                chain.reset();
            }
            replaceOneToken(text, name, value);
            continue;
        }
        if (!chain) {
            chain.emplace(text, upperNames, longest);
        }
        chain->replace(name, value);
    }
    if (chain) {
        text = chain->text();
    }
}
