/*
 * Loads a template and settles its line breaks and quotes before looking for tokens, because the
 * flags and the date anchor must describe the text as it is kept.
 */
#include "ArticleTemplate.h"

#include "CurlyQuote.h"
#include "PageTokens.h"
#include "TextFile.h"
#include "TextHelpers.h"

ArticleTemplate prepareArticleTemplate(QByteArrayView decodedText)
{
    ArticleTemplate t;
    t.text = TextFile::normalizeLineBreaks(decodedText);
    // A closing curly quote, which word processors put into attribute values, becomes a plain one.
    t.text.replace(closingCurlyQuote(), QByteArrayView("\""));

    const QByteArray upper = TextHelpers::upperAscii(t.text);
    const qsizetype open = upper.indexOf("<TITLE>");
    // Skips the 7 characters of "<TITLE>"; without that tag the search starts at 0.
    const qsizetype from = open < 0 ? 0 : open + 7;
    qsizetype close = upper.indexOf("</TITLE>", from);
    if (close < 0) {
        close = upper.size();
    }
    // One tag is enough: a missing opening tag means from the start of the text, a missing closing
    // tag up to its end. With neither, the flag stays false.
    if (open >= 0 || close < upper.size()) {
        t.TitleTakesHeadline =
            QByteArrayView(upper).sliced(from, close - from).indexOf(QByteArrayView("%MAINHEADLINE%")) >= 0;
    }
    t.TakesPageTokens = PageTokens::anyIn(t.text);
    t.TakesPageDate = t.text.contains("%PAGEDATE%");
    t.PageDateAnchor = PageTokens::dateAnchor(t.text);
    return t;
}

bool LoadArticleTemplate(const QString& path, ArticleTemplate* result, QString* error)
{
    TextFile::Decoded decoded;
    if (!TextFile::read(path, &decoded, error)) {
        return false;
    }
    *result = prepareArticleTemplate(decoded.text);
    return true;
}
