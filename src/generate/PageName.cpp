/*
 * Builds an article's page name from its path and the settings, with the caller's prefix counter
 * carried from call to call.
 */
#include "PageName.h"

#include "TextHelpers.h"

void MakePageName(ArticleEntry& entry, const ProjectSettings& settings, int& prefixCounter)
{
    QString name = TextHelpers::fileNameOf(entry.SourcePath);
    // Only the last dot counts: a.b.txt keeps a.b.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) {
        name.truncate(dot);
    }
    name += settings.FileExtension;
    if (settings.chkPrefix) {
        name = QString::number(prefixCounter) + u'-' + name;
        if (settings.chkAutoIncrease) {
            ++prefixCounter;
        }
    }
    // Runs last so the prefix's dash changes too: 7-my-page.html becomes 7_my_page.html.
    if (!settings.radioDash) {
        name.replace(u'-', u'_');
    }
    entry.PageName = name;
}

bool extensionHoldsSeparator(const QString& fileExtension)
{
    return fileExtension.contains(u'/') || fileExtension.contains(u'\\');
}
