#pragma once

#include <QString>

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
inline QString helpPage()
{
    return host() + QStringLiteral("/help/");
}
} // namespace WebSite
