#pragma once

#include "MessageHost.h"
#include "TextFile.h"

#include <QString>

// True for a word-processor document, converted to text before it is read: a file whose extension,
// a to z compared without regard to case, is ".doc", ".docx", ".odt" or ".rtf".
bool isWordDocument(const QString& path);

// Has a word processor save the document as plain text at textPath; false with the reason.
bool ConvertWordDocument(const QString& documentPath, const QString& textPath, QString* error);

// The text of an article file: a Word document is converted to text first; when that fails, the host
// gets the warning that names the document and the file is read as text after all. False (with a
// message naming the file and the cause) only when the file itself cannot be read.
bool readArticleSource(const QString& path, MessageHost& host, TextFile::Decoded* text, QString* error);
