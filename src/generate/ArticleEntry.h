#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QPair>
#include <QString>

// One article as read from its file. Text fields are 8-bit text in the code page.
struct ArticleEntry
{
    QString SourcePath;    // full path of the article file, as listed in the project
    bool WasUtf16 = false; // the file began with a UTF-16 byte-order mark: its page is UTF-16 as well
    QList<QPair<QByteArray, QByteArray>> Tokens; // NAME=VALUE lines, in file order, spaces kept
    QByteArray Description;                      // empty when the project's articles come without a description
    QByteArray Headline;
    QByteArrayList BodyLines; // one paragraph each; of a Markdown article, its first paragraph only
    QByteArray BodyHtml;      // a Markdown article's rendered body, every line followed by CR LF
    bool IsMarkdown = false;  // the body is BodyHtml, already HTML
    QByteArray Keyword;       // from the file name: "my-first-article.txt" -> "My First Article"
    QString PageName;         // file name of the page; set by MakePageName
    QByteArray PageDate;      // ISO date the page was first published, when known; else the page takes today's
};
