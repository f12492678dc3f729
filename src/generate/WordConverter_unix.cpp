/*
 * Hands both conversions unchanged to LibreOfficeConverter, so the texts, error messages and the
 * handling of progress and stop requests are the ones that converter gives for the same arguments.
 */
#include "LibreOfficeConverter.h"
#include "WordConverter.h"

// LibreOffice without a window (LibreOfficeConverter.cpp).

namespace WordConverter {

bool convertToText(const QString& documentPath, const QString& textPath, QString* error)
{
    return LibreOfficeConverter::convertToText(documentPath, textPath, error);
}

QList<BatchText> convertAllToText(const QStringList& documentPaths, const QString& folder,
                                  const BatchProgress& progress)
{
    return LibreOfficeConverter::convertAllToText(documentPaths, folder, progress);
}

} // namespace WordConverter
