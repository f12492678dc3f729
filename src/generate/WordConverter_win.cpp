#include "WordAutomation.h"
#include "WordConverter.h"

#include <QDir>
#include <QFileInfo>

// Word does the conversion through its automation interface (WordAutomation_win.cpp).

namespace WordConverter {

bool convertToText(const QString& documentPath, const QString& textPath, QString* error)
{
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

// Word is started for each document here as well; keeping one Word for the whole list is left for a
// Windows build that can be tested.
QStringList convertAllToText(const QStringList& documentPaths, const QString& folder, const BatchProgress& progress)
{
    QStringList textPaths;
    for (qsizetype i = 0; i < documentPaths.size(); ++i) {
        if (progress.stopRequested && progress.stopRequested()) {
            while (textPaths.size() < documentPaths.size()) {
                textPaths.append(QString());
            }
            return textPaths;
        }
        if (progress.converted) {
            progress.converted(i, documentPaths.size());
        }
        const QString textPath = folder + QStringLiteral("/converted-") + QString::number(i) + QStringLiteral(".txt");
        textPaths.append(convertToText(documentPaths[i], textPath, nullptr) ? textPath : QString());
    }
    return textPaths;
}

} // namespace WordConverter
