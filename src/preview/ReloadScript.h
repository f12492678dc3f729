#pragma once

#include <QByteArray>

// The script that makes an open page of the preview load again after a rebuild. It is put into pages
// only as they are sent: the files of the preview folder stay as a build wrote them.
namespace ReloadScript {

// The address the script asks for the number of the latest build; answered by the preview server.
inline constexpr char BuildPath[] = "/__quorvel/build";

// page with the script before its last "</body>" (a..z case-blind), or at its end. build: the number
// of the build the page comes from; the page reloads when the server has another. A page in UTF-16
// (FF FE) gets the script in UTF-16 too.
QByteArray inject(const QByteArray& page, quint64 build);

} // namespace ReloadScript
