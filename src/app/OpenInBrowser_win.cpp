#include "OpenInBrowser.h"

#include <QProcess>
#include <QStringList>

bool openInBrowser(const QString& address)
{
    // The shell's handler of http addresses: the user's default browser.
    return QProcess::startDetached(QStringLiteral("rundll32.exe"),
                                   {QStringLiteral("url.dll,FileProtocolHandler"), address});
}
