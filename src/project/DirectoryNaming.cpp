#include "DirectoryNaming.h"

#include "TextHelpers.h"

#include <algorithm>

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

bool isDirectoryPageFileName(const QString& fileName, const QString& name, const QString& extension)
{
    const QString example = DirectoryPageFileName(name, 1, extension);
    const QString prefix = example.left(example.size() - extension.size() - 1);
    if (fileName.size() <= prefix.size() + extension.size() ||
        !TextHelpers::pathsEqual(fileName.left(prefix.size()), prefix) ||
        !TextHelpers::pathsEqual(fileName.right(extension.size()), extension)) {
        return false;
    }
    const QString number = fileName.mid(prefix.size(), fileName.size() - prefix.size() - extension.size());
    return std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString DirectoryNameFromSetting(const QString& articleDirectoryName)
{
    return articleDirectoryName.isEmpty() ? QStringLiteral("Articles") : TextHelpers::TitleCase(articleDirectoryName);
}
