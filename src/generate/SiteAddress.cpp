/*
 * Turns the site address from the settings into a base for links, and converts between file names
 * and page addresses under that base. normalized comes first: the other two functions join and
 * compare plain text and count on its trailing "/".
 */
#include "SiteAddress.h"

#include "CodePage.h"

#include <QUrl>

namespace SiteAddress {

QString normalized(const QString& address, QString* problem)
{
    // A user name or password in the address would be published in every link: refused.
    const QString trimmed = address.trimmed();
    // Strict mode makes a malformed address invalid, where Qt's default mode would try to repair
    // it.
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
        if (problem) {
            const QString shown = url.isValid() ? url.toString(QUrl::RemovePassword) : trimmed;
            *problem = QStringLiteral("The site address \"") + shown +
                       QStringLiteral("\" is not a web address such as https://example.org/notes/: no sitemap and "
                                      "no feed were written.");
        }
        return {};
    }
    // Written into XML and robots.txt as the protocols want it: host in its ASCII form, path escaped.
    const QString encoded = QString::fromLatin1(url.toEncoded());
    // Without the slash, "notes" and "a.html" would join to "notesa.html".
    return encoded.endsWith(u'/') ? encoded : encoded + u'/';
}

QString pageAddress(const QString& siteAddress, const QString& fileName)
{
    // Percent-encoding leaves only ASCII, so Latin-1 loses nothing: "a b.html" becomes
    // "a%20b.html".
    return siteAddress + QString::fromLatin1(CodePage::encode(fileName).toPercentEncoding());
}

QString fileNameOf(const QString& siteAddress, const QString& pageAddress)
{
    if (!pageAddress.startsWith(siteAddress)) {
        return {};
    }
    const QString rest = pageAddress.sliced(siteAddress.size());
    const QString name = CodePage::decode(QByteArray::fromPercentEncoding(rest.toLatin1()));
    // The decoded name is tested as well as the raw text, because "x%2Fy" shows its slash only
    // after decoding. An empty rest is the address of the site itself.
    if (rest.isEmpty() || rest.contains(u'/') || name.contains(u'/') || name.contains(u'\\') ||
        name == QLatin1String("..") || name == QLatin1String(".")) {
        return {};
    }
    return name;
}

} // namespace SiteAddress
