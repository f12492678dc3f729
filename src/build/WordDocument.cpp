#include "WordDocument.h"

// Placeholder until the converter lands: every article is read as text.

bool isWordDocument(const QString& path)
{
    return path.endsWith(QStringLiteral(".doc"), Qt::CaseInsensitive);
}

bool ConvertWordDocument(const QString& documentPath, const QString& textPath, QString* error)
{
    (void)documentPath;
    (void)textPath;
    if (error) {
        *error = QStringLiteral("no converter");
    }
    return false;
}

bool readArticleSource(const QString& path, MessageHost& host, TextFile::Decoded* text, QString* error)
{
    (void)host;
    return TextFile::read(path, text, error);
}
