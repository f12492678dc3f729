/*
 * Turns article text into an ArticleEntry: leading lines with "=" become tokens, then come the
 * description (unless left out), the headline and the body. ReadArticle obtains the decoded text
 * and hands it to parseArticle, which passes Markdown paths to their own parser. For other
 * articles the entry is assigned only on success, so a failed read leaves the caller's entry
 * untouched.
 */
#include "ArticleReader.h"

#include "CodePage.h"
#include "MarkdownArticle.h"
#include "TextHelpers.h"
#include "WordDocument.h"

#include <QDir>

namespace {

// Empty, or nothing but characters 0 to 32.
bool isBlank(QByteArrayView line)
{
    for (char c : line) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and
        // accented text could count as blank.
        if (static_cast<unsigned char>(c) > 32) {
            return false;
        }
    }
    return true;
}

QString pathAndCause(const QString& path, const QString& cause)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") + cause;
}

} // namespace

QByteArray keywordFromFileName(const QString& path)
{
    QString name = TextHelpers::fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only the last dot cuts: "a.b.txt" gives "a.b", and ".txt" gives an empty name.
    if (dot >= 0) {
        name.truncate(dot);
    }
    name.replace(u'-', u' ');
    return TextHelpers::TitleCase(CodePage::encode(name));
}

ArticleReadResult parseArticle(const QString& path, const TextFile::Decoded& text, bool noDescription,
                               ArticleEntry* entry, QString* error)
{
    if (isMarkdownArticle(path)) {
        return parseMarkdownArticle(path, text, entry, error);
    }
    QByteArrayList lines = TextFile::splitLines(text.text);
    lines.removeIf([](const QByteArray& line) { return isBlank(line); });

    ArticleEntry e;
    e.SourcePath = path;
    e.WasUtf16 = text.wasUtf16;

    qsizetype next = 0;
    for (; next < lines.size(); ++next) {
        const QByteArray& line = lines[next];
        const qsizetype eq = line.indexOf('=');
        // The first line without "=" ends the tokens; later lines holding "=" are ordinary text.
        if (eq < 0) {
            break;
        }
        // Splits at the first "=", untrimmed: "a=b=c" gives name "a" and value "b=c".
        e.Tokens.append({line.left(eq), line.mid(eq + 1)});
    }

    const qsizetype needed = noDescription ? 1 : 2;
    // Guards the indexing below; a file of nothing but tokens leaves 0 lines here.
    if (lines.size() - next < needed) {
        if (error) {
            *error = pathAndCause(path, noDescription ? QStringLiteral("the article has no headline line")
                                                      : QStringLiteral("the article needs a description line "
                                                                       "and a headline line"));
        }
        return ArticleReadResult::TooFewLines;
    }
    if (!noDescription) {
        e.Description = lines[next++];
    }
    e.Headline = lines[next++];
    e.BodyLines = lines.mid(next);
    e.Keyword = keywordFromFileName(path);
    *entry = std::move(e);
    return ArticleReadResult::Ok;
}

ArticleReadResult ReadArticle(const QString& path, bool noDescription, MessageHost& host, ArticleEntry* entry,
                              QString* error)
{
    TextFile::Decoded text;
    if (!readArticleSource(path, host, &text, error)) {
        return ArticleReadResult::Unreadable;
    }
    return parseArticle(path, text, noDescription, entry, error);
}
