/*
 * Turns directory names into page file names and chooses the name of a new directory, working on
 * strings alone without touching the disk.
 */
#include "DirectoryNaming.h"

#include "TextHelpers.h"

QString DirectoryPageFileName(const QString& name, int number, const QString& extension)
{
    QString base = name;
    for (QChar& c : base) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'/' || u == u'\\') {
            c = u'-';
        } else if (u >= u'A' && u <= u'Z') {
            c = QChar(char16_t(u - u'A' + u'a'));
        }
    }
    // The extension must bring its own dot, since none is added here.
    return base + u'-' + QString::number(number) + extension;
}

QString DirectoryNameFromSetting(const QString& articleDirectoryName)
{
    return articleDirectoryName.isEmpty() ? QStringLiteral("Articles") : TextHelpers::TitleCase(articleDirectoryName);
}
