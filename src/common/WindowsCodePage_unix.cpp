#include "WindowsCodePage.h"

// No Windows code pages here: CodePage uses Qt's converters (ICU).
namespace WindowsCodePage {

unsigned ansiCodePage()
{
    return 0;
}

unsigned byName(const QString&)
{
    return 0;
}

QByteArray encode(unsigned, QStringView text)
{
    return text.toUtf8();
}

QString decode(unsigned, QByteArrayView bytes)
{
    return QString::fromUtf8(bytes);
}

} // namespace WindowsCodePage
