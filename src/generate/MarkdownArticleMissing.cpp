#include "MarkdownArticle.h"

#include <QDir>

// The program built without md4c (QUORVEL_MARKDOWN off: the Windows build, for which no md4c is at
// hand): a Markdown article is still recognised by its name, so that it is refused with the reason
// rather than published as plain text with its markup showing.

bool isMarkdownArticle(const QString& path)
{
    return path.endsWith(QLatin1String(".md"), Qt::CaseInsensitive);
}

ArticleReadResult parseMarkdownArticle(const QString& path, const TextFile::Decoded&, ArticleEntry*, QString* error)
{
    if (error) {
        *error =
            QDir::toNativeSeparators(path) +
            QStringLiteral(": Markdown articles cannot be read by this build of quorvel (it was built without md4c)");
    }
    return ArticleReadResult::Unreadable;
}

QByteArray renderMarkdown(QByteArrayView)
{
    return {};
}
