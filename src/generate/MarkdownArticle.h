#pragma once

#include "ArticleEntry.h"
#include "ArticleReader.h"
#include "TextFile.h"

#include <QByteArray>
#include <QString>

// Markdown articles: files whose name ends in ".md" (a..z case-blind), rendered as CommonMark (with
// tables and strikethrough) by md4c.
//
// The file may begin with a front matter block: a line "---", lines "name: value", and a line "---"
// (or "..."). "title", "description", "keyword" and "date" (YYYY-MM-DD, also the start of an ISO time)
// are the article's; any other name is one of the article's own tokens, as NAME=VALUE lines are in a
// text article. Title, description and keyword are plain text (escaped for HTML); quotes around a
// value are taken off.
//
// The headline is the title, else the first heading of the text, which then leaves the body; the
// body is the rendered rest, put where %MAINBODY% stands; its first paragraph is the article's first
// body line (the LATEST block's paragraph). Without a description the article has an empty one.
bool isMarkdownArticle(const QString& path);

// As parseArticle: TooFewLines when the article has neither a title nor a heading.
[[nodiscard]] ArticleReadResult parseMarkdownArticle(const QString& path, const TextFile::Decoded& text,
                                                     ArticleEntry* entry, QString* error);

// The HTML md4c makes of text, lines ending in LF.
QByteArray renderMarkdown(QByteArrayView text);
