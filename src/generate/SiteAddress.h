#pragma once

#include <QString>

// The address the output folder is published at, and the absolute address of each page in it. Pages
// lie side by side in the output folder, so a page's address is the site address and its file name.
namespace SiteAddress {

// The address with a trailing "/", or an empty string when it is not an absolute http or https
// address without a user name, query or fragment (then *problem says why, naming the address).
QString normalized(const QString& address, QString* problem);

// siteAddress (normalized) + the file name, percent-encoded as the bytes the server stores it under
// (the code page the pages are uploaded in).
QString pageAddress(const QString& siteAddress, const QString& fileName);

// The file name of a page address under siteAddress; empty when the address is not directly under it.
QString fileNameOf(const QString& siteAddress, const QString& pageAddress);

} // namespace SiteAddress
