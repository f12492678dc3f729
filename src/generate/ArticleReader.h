#pragma once

#include "ArticleEntry.h"
#include "MessageHost.h"
#include "TextFile.h"

#include <QString>

enum class ArticleReadResult
{
    Ok,
    TooFewLines, // no line left for the headline (or the description): no page can be made
    Unreadable   // the file could not be opened or read
};

// The most of an article file that is read: far beyond any article a person writes, and small enough
// that a file that is no article (a disk image, a sparse file) costs no more than that to refuse.
inline constexpr qint64 MaxArticleBytes = 64 * 1024 * 1024;

// Reads an article file (converting a Word document first) into entry. noDescription: the articles
// come without a description line. On TooFewLines and Unreadable, error names the file and the cause.
[[nodiscard]] ArticleReadResult ReadArticle(const QString& path, bool noDescription, MessageHost& host,
                                            ArticleEntry* entry, QString* error);

// The same rule on text already decoded from the file at path; a Markdown article (".md") by the rule
// of MarkdownArticle.h.
[[nodiscard]] ArticleReadResult parseArticle(const QString& path, const TextFile::Decoded& text, bool noDescription,
                                             ArticleEntry* entry, QString* error);

// "my-first-article.txt" -> "My First Article": the file name without folder and extension, "-"
// turned into spaces, title-cased.
QByteArray keywordFromFileName(const QString& path);
