#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Turns a Word document into a plain-text file with the platform's word processor: Word through its
// automation interface on Windows, LibreOffice without a window elsewhere. One implementation per
// platform (WordConverter_win.cpp, WordConverter_unix.cpp), picked by CMake.
namespace WordConverter {

// Saves the document at documentPath as plain text at textPath, in the form of Word's plain-text
// format: 8-bit text in the code page (see CodePage) without a byte-order mark. The converter's
// scratch files live in textPath's folder and are gone when this returns. False with a message that
// names the document and the cause.
[[nodiscard]] bool convertToText(const QString& documentPath, const QString& textPath, QString* error);

struct BatchText
{
    QString textPath; // the document's text in the batch's folder, or empty
    QString failure;  // why it failed for good (it took longer than its time-out): not to be tried again
};

// While a batch works, progress (when set) hears how many documents are converted so far, and
// stopRequested (when set) is asked a few times a second: true ends the word processor at once, and
// the documents not converted yet come back empty.
struct BatchProgress
{
    std::function<void(qsizetype converted, qsizetype total)> converted;
    std::function<bool()> stopRequested;
};

// Converts several documents with as few starts of the word processor as it can, which saves its
// start-up time for each further document; each document has its own time-out, so one that hangs
// costs one time-out and the others are still converted. Returns, for each document, the path of its
// text in folder (in the form convertToText writes); or, where that document was not converted, an
// empty path, and a failure when trying it again would only hang again: the caller converts the
// others one by one, which also tells why. Scratch files are gone when this returns.
QList<BatchText> convertAllToText(const QStringList& documentPaths, const QString& folder,
                                  const BatchProgress& progress = {});

} // namespace WordConverter
