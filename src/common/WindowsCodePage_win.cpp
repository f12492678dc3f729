/*
 * Wraps the Win32 conversion calls. byName turns a code page's name into its number, or 0 if the
 * system cannot convert it, and encode and decode take such a number. Both call the API once
 * without a buffer to learn the size and once more to fill it.
 */
#include "WindowsCodePage.h"

#include <QRegularExpression>

#include <climits>
#include <windows.h>

namespace WindowsCodePage {

unsigned ansiCodePage()
{
    return GetACP();
}

unsigned byName(const QString& name)
{
    static const QRegularExpression form(QStringLiteral("^(?:windows-|cp|ibm)(\\d{2,5})$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(name.trimmed());
    if (!match.hasMatch()) {
        return 0;
    }
    const unsigned number = match.captured(1).toUInt();
    return IsValidCodePage(number) ? number : 0;
}

QByteArray encode(unsigned codePage, QStringView text)
{
    if (text.isEmpty()) {
        return {};
    }
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    // The API counts in int; with a quarter of INT_MAX units, even four bytes for each unit keep
    // the output size within int.
    const int length = int(qMin<qsizetype>(text.size(), INT_MAX / 4));
    // WC_NO_BEST_FIT_CHARS keeps Windows from picking look-alikes, so a missing character comes
    // out as "?". A size of 0 means the call failed, and the plainer form below is tried.
    int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, "?", nullptr);
    if (size > 0) {
        QByteArray bytes(size, Qt::Uninitialized);
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), size, "?", nullptr);
        return bytes;
    }
    // A few code pages (the ISO-2022 forms, UTF-7) take neither flags nor a replacement character.
    size = WideCharToMultiByte(codePage, 0, wide, length, nullptr, 0, nullptr, nullptr);
    QByteArray bytes(qMax(size, 0), Qt::Uninitialized);
    if (size > 0) {
        WideCharToMultiByte(codePage, 0, wide, length, bytes.data(), size, nullptr, nullptr);
    }
    return bytes;
}

QString decode(unsigned codePage, QByteArrayView bytes)
{
    if (bytes.isEmpty()) {
        return {};
    }
    const int length = int(qMin<qsizetype>(bytes.size(), INT_MAX / 2));
    const int size = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    QString text(size, Qt::Uninitialized);
    MultiByteToWideChar(codePage, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(text.data()), size);
    return text;
}

} // namespace WindowsCodePage
