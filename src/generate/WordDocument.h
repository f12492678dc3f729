#pragma once

#include "MessageHost.h"
#include "TextFile.h"
#include "WordConverter.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// True for a word-processor document, converted to text before it is read: a file whose extension,
// a to z compared without regard to case, is ".doc", ".docx", ".odt" or ".rtf".
bool isWordDocument(const QString& path);

// While it lives, the documents among the article files it was given are read from texts it converted
// at its start with as few starts of the word processor as it can (readArticleSource on the same thread
// uses them); a document it could not convert is converted on its own when read, with the usual
// warning, unless it hung in the batch (then only the warning). With fewer than two documents it does
// nothing. progress hears of each document converted and can stop the conversion
// (WordConverter::BatchProgress); what a stop left unconverted is converted when read.
class WordDocumentBatch
{
public:
    explicit WordDocumentBatch(const QStringList& articleFiles, const WordConverter::BatchProgress& progress = {});
    ~WordDocumentBatch();
    WordDocumentBatch(const WordDocumentBatch&) = delete;
    WordDocumentBatch& operator=(const WordDocumentBatch&) = delete;

    // The converted text of a document of this batch, or an empty string.
    QString textOf(const QString& documentPath) const;
    // Why a document of this batch failed for good (it hung), or an empty string.
    QString failureOf(const QString& documentPath) const;

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QHash<QString, QString> m_texts;
    QHash<QString, QString> m_failures;
    WordDocumentBatch* m_outer = nullptr;
};

// Has a word processor save the document as plain text at textPath; false with the reason.
bool ConvertWordDocument(const QString& documentPath, const QString& textPath, QString* error);

// The text of an article file: a Word document is converted to text first; when that fails, the host
// gets the warning that names the document and the file is read as text after all. False (with a
// message naming the file and the cause) only when the file itself cannot be read.
bool readArticleSource(const QString& path, MessageHost& host, TextFile::Decoded* text, QString* error);
