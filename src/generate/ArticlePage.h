#pragma once

#include "ArticleEntry.h"
#include "ArticleTemplate.h"
#include "ProjectSettings.h"
#include "TextFile.h"

#include <QByteArray>
#include <QString>

struct ArticlePage
{
    QByteArray text;     // the page, every line followed by CR LF
    QByteArray headline; // the headline as the page shows it (with the keyword emphasis)
    // Known to need no line-break pass: text is what normalizing gave, untouched since.
    bool breaksNormalized = false;
};

// Fills the template's tokens from the article, in this order: %MAINKEYWORD%, %MAINHEADLINE%,
// %MAINDESCRIPTION%, %MAINBODY% (all four in capitals only), then the article's own tokens and
// %CLICKABLEKEYWORD% (a..z case-blind). Text inserted by one replacement is not searched again by it,
// but later replacements do see it.
ArticlePage BuildArticlePage(const ArticleTemplate& articleTemplate, const ArticleEntry& entry,
                             const ProjectSettings& settings);

// In the first <title> element (tags found case-blind) deletes the first "<i>" and then the first
// "</i>", so that the headline's italics stay out of the window title.
QByteArray StripTitleItalics(const QByteArray& text);

// Replaces "%" + name + "%" by the value for each token in order, a..z compared case-blind.
void replaceArticleTokens(QByteArray& text, const QList<QPair<QByteArray, QByteArray>>& tokens);

// Replaces every occurrence of needle (a..z compared case-blind) in one pass over the text.
QByteArray replaceAllCaseBlind(const QByteArray& text, QByteArrayView needle, QByteArrayView value);

// The bytes of the page's file, in the form of its article: FF FE and UTF-16 LE when wasUtf16, else
// 8-bit bytes; every line followed by CR LF.
QByteArray articlePageFileBytes(const QByteArray& text, bool wasUtf16);
// The same for a page from BuildArticlePage, without a second look at breaks it knows are final.
QByteArray articlePageFileBytes(const ArticlePage& page, bool wasUtf16);

// Writes the page in the form of its article: FF FE and UTF-16 LE when wasUtf16, else 8-bit bytes;
// every line followed by CR LF. Replaces any file at path (see TextFile::WriteMode).
[[nodiscard]] bool SaveArticlePage(const QByteArray& text, const QString& path, bool wasUtf16, QString* error,
                                   TextFile::WriteMode mode = TextFile::WriteMode::InPlaceIfChanged);
