#include "LibreOfficeConverter.h"
#include "WordAutomation.h"
#include "WordConverter.h"

#include <QDir>
#include <QFileInfo>

// Word does the conversion through its automation interface (WordAutomation_win.cpp) where it is
// installed; elsewhere LibreOffice does, as on Linux (LibreOfficeConverter.cpp), found on the search
// path or in its usual folder under Program Files.

namespace WordConverter {

bool convertToText(const QString& documentPath, const QString& textPath, QString* error)
{
    if (!WordAutomation::isInstalled()) {
        return LibreOfficeConverter::convertToText(documentPath, textPath, error);
    }
    const QString document = QDir::toNativeSeparators(QFileInfo(documentPath).absoluteFilePath());
    const QString text = QDir::toNativeSeparators(QFileInfo(textPath).absoluteFilePath());
    std::wstring cause;
    if (WordAutomation::saveAsPlainText(document.toStdWString(), text.toStdWString(), &cause)) {
        return true;
    }
    if (error) {
        *error = QStringLiteral("Cannot convert \"%1\" to text: %2").arg(document, QString::fromStdWString(cause));
    }
    return false;
}

// Word is started for each document: its automation has no time-out of its own, and one start per
// document keeps a document that Word cannot open from touching the others. A stop is looked at
// between documents.
QList<BatchText> convertAllToText(const QStringList& documentPaths, const QString& folder,
                                  const BatchProgress& progress)
{
    if (!WordAutomation::isInstalled()) {
        return LibreOfficeConverter::convertAllToText(documentPaths, folder, progress);
    }
    QList<BatchText> texts(documentPaths.size());
    for (qsizetype i = 0; i < documentPaths.size(); ++i) {
        if (progress.stopRequested && progress.stopRequested()) {
            break;
        }
        if (progress.converted) {
            progress.converted(i, documentPaths.size());
        }
        const QString textPath = folder + QStringLiteral("/converted-") + QString::number(i) + QStringLiteral(".txt");
        if (convertToText(documentPaths[i], textPath, nullptr)) {
            texts[i].textPath = textPath;
        }
    }
    return texts;
}

} // namespace WordConverter
