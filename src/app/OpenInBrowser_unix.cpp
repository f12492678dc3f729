/*
 * Passes the address as a single argument to the desktop's opener, with no shell between.
 */
#include "OpenInBrowser.h"

#include <QProcess>
#include <QStringList>

bool openInBrowser(const QString& address)
{
#ifdef Q_OS_MACOS
    return QProcess::startDetached(QStringLiteral("open"), {address});
#else
    return QProcess::startDetached(QStringLiteral("xdg-open"), {address});
#endif
}
