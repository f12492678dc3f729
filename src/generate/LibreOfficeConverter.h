#pragma once

#include "WordConverter.h"

// Word documents to text with LibreOffice without a window: the converter on Linux, and on Windows
// where Word is not installed. WordConverter.h says what the results are.
namespace LibreOfficeConverter {

[[nodiscard]] bool convertToText(const QString& documentPath, const QString& textPath, QString* error);

// One start of soffice for all documents, each with its own time-out: when one document takes longer,
// soffice is ended, that document fails, and the documents after it are converted by a new start.
// progress as WordConverter::convertAllToText says.
QList<WordConverter::BatchText> convertAllToText(const QStringList& documentPaths, const QString& folder,
                                                 const WordConverter::BatchProgress& progress = {});

} // namespace LibreOfficeConverter
