#include "ReloadScript.h"

#include "TextHelpers.h"

namespace ReloadScript {

namespace {

// Asks every 300 ms, and more slowly while the server cannot be reached (it was stopped); no-store
// keeps the browser from answering from its cache.
QByteArray script(quint64 build)
{
    return QByteArray("<script>(function(){var b=\"") + QByteArray::number(build) + "\";function ask(){fetch(\"" +
           BuildPath +
           "\",{cache:\"no-store\"}).then(function(r){return r.text();}).then(function(t){"
           "if(t!==b){location.reload();}else{setTimeout(ask,300);}}).catch(function(){setTimeout(ask,1000);});}"
           "ask();})();</script>";
}

} // namespace

QByteArray inject(const QByteArray& page, quint64 build)
{
    const QByteArray added = script(build);
    if (page.startsWith("\xFF\xFE")) {
        QByteArray wide; // the script is ASCII: each byte and a 0, little-endian
        for (char c : added) {
            wide.append(c).append('\0');
        }
        return page + wide;
    }
    qsizetype at = -1;
    for (qsizetype found = TextHelpers::indexOfCaseBlind(page, "</body>", 0); found >= 0;
         found = TextHelpers::indexOfCaseBlind(page, "</body>", found + 1)) {
        at = found;
    }
    if (at < 0) {
        return page + added;
    }
    QByteArray out = page;
    out.insert(at, added);
    return out;
}

} // namespace ReloadScript
