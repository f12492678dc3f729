/*
 * Holds replaceArticleTokens() to the result of a slow reference, oneByOne(), which runs
 * replaceAllCaseBlind() over the whole text once per token in list order. Table rows compare both
 * with a result worked out by hand, and random cases compare them with each other. The last case
 * gives the fast function alone an input far too large for the reference and checks a result that
 * can be built directly. Token lists in the table travel as text and are split by tokensFrom().
 */
#include "ArticlePage.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

using Tokens = QList<QPair<QByteArray, QByteArray>>;

// The rule in its plainest form: each token over the whole text in turn, in file order.
QByteArray oneByOne(QByteArray text, const Tokens& tokens)
{
    // Order matters: a pass sees what earlier values left in the text, but an earlier token is not
    // tried again. With A=%B%|B=x, "%A%" becomes "%B%" and then "x"; with A=1|B=%A%, "%B%" ends as
    // "%A%".
    for (const auto& [name, value] : tokens) {
        text = replaceAllCaseBlind(text, QByteArray('%' + name + '%'), value);
    }
    return text;
}

QByteArray replaced(QByteArray text, const Tokens& tokens)
{
    // replaceArticleTokens() changes its argument in place, so the by-value parameter keeps the
    // caller's text as it was.
    replaceArticleTokens(text, tokens);
    return text;
}

// "A=x|B=y" -> tokens; a name may be empty or hold "%".
Tokens tokensFrom(const QByteArray& list)
{
    Tokens tokens;
    for (const QByteArray& item : list.split('|')) {
        // The first "=" ends the name, so a value may hold more of them, and each item needs at
        // least one. Neither part can hold "|".
        const qsizetype eq = item.indexOf('=');
        tokens.append({item.left(eq), item.mid(eq + 1)});
    }
    return tokens;
}

} // namespace

class ArticleTokensTest : public QObject
{
    Q_OBJECT

private slots:
    void sameAsOneByOne_data();
    void sameAsOneByOne();
    void randomCasesSameAsOneByOne();
    void longChainOnALargeBody();
};

void ArticleTokensTest::sameAsOneByOne_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("tokens");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("value names a later token") << QByteArray("<%A%>") << QByteArray("A=%B%|B=x") << QByteArray("<x>");
    QTest::newRow("value names an earlier token") << QByteArray("%A%") << QByteArray("A=1|B=%A%") << QByteArray("1");
    QTest::newRow("earlier token left in a value stays")
        << QByteArray("%B%") << QByteArray("A=1|B=%A%") << QByteArray("%A%");
    QTest::newRow("a value is not searched by its own token")
        << QByteArray("%A%") << QByteArray("A=%A%%A%") << QByteArray("%A%%A%");
    QTest::newRow("the same name again sees the value") << QByteArray("%A%") << QByteArray("A=%a%|A=z") << QByteArray("z");
    // After the first "%A%" the search goes on behind it, at "A%A%A%", so a closing "%" is not
    // reused to open the next token.
    QTest::newRow("touching occurrences, left to right")
        << QByteArray("%A%A%A%A%") << QByteArray("A=1") << QByteArray("1A1A%");
    QTest::newRow("case-blind names") << QByteArray("%a% %A% %Ab%") << QByteArray("A=x|aB=y") << QByteArray("x x y");
    QTest::newRow("token formed where a value meets the text")
        << QByteArray("%X%A%Y%") << QByteArray("A=|XY=joined") << QByteArray("joined");
    // The L pass leaves "%na%R%", the R pass turns that into "%name%", and NAME matches it without
    // regard to case.
    QTest::newRow("token formed from two values")
        << QByteArray("%L%%R%") << QByteArray("L=%na|R=me%|NAME=ok") << QByteArray("ok");
    QTest::newRow("value with percent signs only") << QByteArray("a%A%b") << QByteArray("A=%%|%=no")
                                                   << QByteArray("a%%b");
    // With an empty name the token is "%%": it matches at the start and after the x, and one "%"
    // is left over.
    QTest::newRow("empty name") << QByteArray("%%x%%%") << QByteArray("=v") << QByteArray("vxv%");
    QTest::newRow("name holding a percent sign")
        << QByteArray("%a%b% %B%") << QByteArray("a%b=1|B=%a%|A=2") << QByteArray("1 2");
    QTest::newRow("longer run is no token") << QByteArray("%ABC% %AB%") << QByteArray("AB=x") << QByteArray("%ABC% x");
    QTest::newRow("token at both ends") << QByteArray("%A%mid%A%") << QByteArray("A=%") << QByteArray("%mid%");
    QTest::newRow("nested three deep")
        << QByteArray("[%A%]") << QByteArray("A=(%B%,%B%)|B={%C%}|C=c") << QByteArray("[({c},{c})]");
    // C comes first and takes the "%" that would have closed "%AB%", so nothing is left for AB to
    // match.
    QTest::newRow("value closes a token started in the text")
        << QByteArray("%AB%C%") << QByteArray("C=D|AB=%") << QByteArray("%ABD");
    QTest::newRow("value opens a token closed in the text")
        << QByteArray("%A%B%") << QByteArray("A=%|%B=no|B=yes") << QByteArray("yes");
    QTest::newRow("no token in the text") << QByteArray("100% sure") << QByteArray("A=1") << QByteArray("100% sure");
}

void ArticleTokensTest::sameAsOneByOne()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, tokens);
    QFETCH(QByteArray, expected);
    const Tokens list = tokensFrom(tokens);
    QCOMPARE(oneByOne(text, list), expected);
    QCOMPARE(replaced(text, list), expected);
}

// Short texts over a small alphabet with "%" everywhere make every kind of overlap, nesting and
// joining that a real page could hold.
void ArticleTokensTest::randomCasesSameAsOneByOne()
{
    // The fixed seed gives the same sequence on each run, so a failing case comes back.
    QRandomGenerator random(20261216);
    const QByteArray alphabet("%%%aAbB x");
    const QByteArrayList names{"", "a", "A", "b", "ab", "a b", "ba", "x%a", "aa"};
    auto randomText = [&](int maxLength) {
        QByteArray s;
        const int length = int(random.bounded(maxLength + 1));
        for (int i = 0; i < length; ++i) {
            s += alphabet[int(random.bounded(int(alphabet.size())))];
        }
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        const QByteArray text = randomText(24);
        Tokens tokens;
        const int count = 1 + int(random.bounded(6));
        for (int i = 0; i < count; ++i) {
            tokens.append({names[int(random.bounded(int(names.size())))], randomText(6)});
        }
        const QByteArray expected = oneByOne(text, tokens);
        const QByteArray got = replaced(text, tokens);
        if (got != expected) {
            QByteArrayList shown;
            for (const auto& [name, value] : tokens) {
                shown.append(name + '=' + value);
            }
            // The tokens are printed in the form tokensFrom() reads, so a failing case can be
            // copied into the table.
            QFAIL(qPrintable(QStringLiteral("text \"%1\", tokens \"%2\": got \"%3\", expected \"%4\"")
                                 .arg(QString::fromLatin1(text), QString::fromLatin1(shown.join('|')),
                                      QString::fromLatin1(got), QString::fromLatin1(expected))));
        }
    }
}

// 10,000 tokens, each naming the next, over a 2 MB body that holds the first one a hundred times:
// one by one this takes minutes; it must not.
void ArticleTokensTest::longChainOnALargeBody()
{
    Tokens tokens;
    for (int i = 0; i < 10000; ++i) {
        const QByteArray value = i < 9999 ? QByteArray("<%T" + QByteArray::number(i + 1) + "%>") : QByteArray("end");
        tokens.append({"T" + QByteArray::number(i), value});
    }
    const QByteArray paragraph = QByteArray(20000, 'w') + " %T0% ";
    QByteArray body;
    for (int i = 0; i < 100; ++i) {
        body += paragraph;
    }
    const QByteArray result = replaced(body, tokens);
    // The chain puts 9,999 "<" before "end" and as many ">" after it, 20,001 bytes; with the
    // 20,000 w and two spaces a paragraph grows to 40,003.
    const QByteArray nested = QByteArray(9999, '<') + "end" + QByteArray(9999, '>');
    const QByteArray first = QByteArray(20000, 'w') + ' ' + nested + ' ';
    QCOMPARE(result.size(), 100 * first.size());
    QCOMPARE(result.first(first.size()), first);
    QCOMPARE(result.last(first.size()), first);
}

QTEST_GUILESS_MAIN(ArticleTokensTest)
#include "ArticleTokensTest.moc"
