#include "WordDocument.h"

#include "ArticleReader.h"
#include "Disk.h"
#include "WordConverter.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// The batch readArticleSource uses on this thread (each run reads its articles on one thread).
thread_local WordDocumentBatch* currentBatch = nullptr;

// A text the conversion wrote: into a temporary folder on the real disk, whatever disk the articles
// are on (the word processor is another program).
bool readConvertedText(const QString& textPath, TextFile::Decoded* text, QString* error)
{
    QByteArray bytes;
    QString cause;
    if (!Disk::real().read(textPath, &bytes, &cause)) {
        if (error) {
            *error = QDir::toNativeSeparators(textPath) + QStringLiteral(": ") + cause;
        }
        return false;
    }
    *text = TextFile::decode(bytes);
    return true;
}

// Converts the document in a private folder made for this one conversion (a fixed file beside the
// program may be read-only, or replaced by someone else) and reads the text; the folder goes away
// with everything in it.
bool readConvertedDocument(const QString& path, TextFile::Decoded* text, QString* error)
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quorvel-word-XXXXXX"));
    if (!folder.isValid()) {
        if (error) {
            *error = QStringLiteral("Cannot make a temporary folder to convert \"%1\": %2")
                         .arg(QDir::toNativeSeparators(path), folder.errorString());
        }
        return false;
    }
    const QString textPath = folder.filePath(QStringLiteral("converted.txt"));
    return ConvertWordDocument(path, textPath, error) && readConvertedText(textPath, text, error);
}

} // namespace

bool isWordDocument(const QString& path)
{
    // Only a to z are compared without regard to case.
    static constexpr std::u16string_view kExtensions[] = {u"doc", u"docx", u"odt", u"rtf"};
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0) {
        return false;
    }
    std::u16string extension;
    for (const QChar ch : QStringView(path).sliced(dot + 1)) {
        char16_t c = ch.unicode();
        if (c >= u'A' && c <= u'Z') {
            c = char16_t(c - u'A' + u'a');
        }
        extension.push_back(c);
    }
    return std::find(std::begin(kExtensions), std::end(kExtensions), extension) != std::end(kExtensions);
}

WordDocumentBatch::WordDocumentBatch(const QStringList& articleFiles, const WordConverter::BatchProgress& progress)
{
    QStringList documents;
    for (const QString& file : articleFiles) {
        if (isWordDocument(file) && !documents.contains(file)) {
            documents.append(file);
        }
    }
    if (documents.size() < 2) {
        return;
    }
    m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorvel-word-XXXXXX"));
    if (!m_folder->isValid()) {
        return;
    }
    const QList<WordConverter::BatchText> texts =
        WordConverter::convertAllToText(documents, m_folder->path(), progress);
    for (qsizetype i = 0; i < documents.size() && i < texts.size(); ++i) {
        if (!texts[i].textPath.isEmpty()) {
            m_texts.insert(documents[i], texts[i].textPath);
        } else if (!texts[i].failure.isEmpty()) {
            m_failures.insert(documents[i], texts[i].failure);
        }
    }
    m_outer = currentBatch;
    currentBatch = this;
}

WordDocumentBatch::~WordDocumentBatch()
{
    if (currentBatch == this) {
        currentBatch = m_outer;
    }
}

QString WordDocumentBatch::textOf(const QString& documentPath) const
{
    return m_texts.value(documentPath);
}

QString WordDocumentBatch::failureOf(const QString& documentPath) const
{
    return m_failures.value(documentPath);
}

bool ConvertWordDocument(const QString& documentPath, const QString& textPath, QString* error)
{
    return WordConverter::convertToText(documentPath, textPath, error);
}

bool readArticleSource(const QString& path, MessageHost& host, TextFile::Decoded* text, QString* error)
{
    if (isWordDocument(path)) {
        const QString converted = currentBatch ? currentBatch->textOf(path) : QString();
        if (!converted.isEmpty() && readConvertedText(converted, text, error)) {
            return true;
        }
        // A document that hung in the batch would only hang again: its time-out was spent once.
        QString cause = currentBatch ? currentBatch->failureOf(path) : QString();
        if (cause.isEmpty() && readConvertedDocument(path, text, &cause)) {
            return true;
        }
        // The warning's text is fixed; the cause goes to the log for whoever looks into it.
        qWarning("%s", qUtf8Printable(cause));
        host.showMessage(QStringLiteral("Warning"),
                         QStringLiteral("Although the file \"") + path +
                             QStringLiteral("\" appears to be a Microsoft Word document, the program cannot "
                                            "open it to read from. It will be treated as a text file instead."),
                         MessageIcon::Warning, MessageButtons::Ok);
    }
    return TextFile::read(path, text, error, MaxArticleBytes);
}
