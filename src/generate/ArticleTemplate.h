#pragma once

#include <QByteArray>
#include <QString>

// The article template as one run uses it for every page.
struct ArticleTemplate
{
    QByteArray text;                 // 8-bit text, every line followed by CR LF, 0x94 made a plain quote
    bool TitleTakesHeadline = false; // the <title> element holds %MAINHEADLINE%
    bool TakesPageTokens = false;    // holds a token of PageTokens (%PAGEURL%, %PAGEDATE%, ...)
    bool TakesPageDate = false;      // holds %PAGEDATE%
    QByteArray PageDateAnchor;       // PageTokens::dateAnchor of the text
};

// Reads the template at path (never as a Word document) and prepares it; false with a message naming
// the file and the cause.
[[nodiscard]] bool LoadArticleTemplate(const QString& path, ArticleTemplate* result, QString* error);

// The preparation on text already decoded from the file.
ArticleTemplate prepareArticleTemplate(QByteArrayView decodedText);
