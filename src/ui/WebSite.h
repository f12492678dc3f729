#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUrl>

// The product's web site: the home page of "Visit Our Website" and "Useful Resources", and the help
// page under "/help/".
namespace WebSite {
inline QString host()
{
    return QStringLiteral("https://quorvel.example");
}
inline QString homePage()
{
    return host() + QStringLiteral("/");
}
// The guide installed with the program (share/doc/quorvel/guide.md beside its bin folder), so that Help
// works without a network; the web site's help page where the guide is not there (a build tree).
inline QString helpPage(const QString& programFolder)
{
    const QString guide = QDir::cleanPath(programFolder + QStringLiteral("/../share/doc/quorvel/guide.md"));
    if (QFileInfo(guide).isFile()) {
        return QUrl::fromLocalFile(guide).toString();
    }
    return host() + QStringLiteral("/help/");
}
} // namespace WebSite
