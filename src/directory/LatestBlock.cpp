/*
 * Joins project fields into a small HTML fragment and has the marked-block code put it into the
 * page.
 */
#include "LatestBlock.h"

#include "CodePage.h"
#include "MarkedBlock.h"
#include "TextHelpers.h"

QByteArray LatestBlockContent(const Project& project, const QStringList& articlePagePaths)
{
    QByteArray page = project.LatestPageName;
    // The path is cut down to a file name and encoded because the fragment is made of code page
    // bytes. With no recorded page either, both links get an empty href.
    if (page.isEmpty() && !articlePagePaths.isEmpty()) {
        page = CodePage::encode(TextHelpers::fileNameOf(articlePagePaths.last()));
    }
    return "<a href=\"" + page + "\">" + project.LatestHeadline + "</a><br>" + project.LatestParagraph + "<a href=\"" +
           page + "\">More...</a><br>";
}

bool UpdateLatest(const Project& project, const QString& pagePath, const QStringList& articlePagePaths, QString* error)
{
    return ReplaceMarkedBlock(pagePath, pagePath, "<!-- %LATEST% -->", "<!-- %ENDLATEST% -->",
                              LatestBlockContent(project, articlePagePaths), error);
}
