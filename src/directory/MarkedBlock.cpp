#include "MarkedBlock.h"

#include "TextFile.h"
#include "TextHelpers.h"

QByteArray WithMarkedBlock(const QByteArray& text, QByteArrayView startMarker, QByteArrayView endMarker,
                           const QByteArray& content)
{
    const qsizetype start = TextHelpers::indexOfCaseBlind(text, startMarker);
    if (start < 0) {
        return text;
    }
    const qsizetype afterStart = start + startMarker.size();
    const qsizetype end = TextHelpers::indexOfCaseBlind(text, endMarker, afterStart);
    // Without an end marker nothing after the start marker may be lost: the block is inserted there.
    const qsizetype tail = end >= 0 ? end + endMarker.size() : afterStart;

    QByteArray out;
    out.reserve(text.size() + content.size() + endMarker.size());
    out.append(QByteArrayView(text).first(start));
    out.append(startMarker);
    out.append(content);
    out.append(endMarker);
    out.append(QByteArrayView(text).sliced(tail));
    return out;
}

bool ReplaceMarkedBlock(const QString& sourcePath, const QString& targetPath, QByteArrayView startMarker,
                        QByteArrayView endMarker, const QByteArray& content, QString* error)
{
    TextFile::Decoded decoded;
    if (!TextFile::read(sourcePath, &decoded, error)) {
        return false;
    }
    const QByteArray text =
        WithMarkedBlock(TextFile::normalizeLineBreaks(decoded.text), startMarker, endMarker, content);
    // The target is often the user's own page, rewritten in place: a failed write must not leave it cut
    // short.
    return TextFile::write(targetPath, text, decoded.wasUtf16, error, TextFile::WriteMode::Atomic);
}
