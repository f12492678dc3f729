/*
 * Lists the directory pages in a copy of the user's page: LinkPageToDirectory works out source and
 * target, DirectoryListContent makes the items and UpdateListOfDirectories puts them between the
 * markers. The source is only read, unless it is itself the file of that name in the output
 * folder.
 */
#include "LinkedPage.h"

#include "CodePage.h"
#include "DirectoryListEntry.h"
#include "MarkedBlock.h"
#include "TextHelpers.h"

QByteArray DirectoryListContent(const QStringList& directoryPagePaths, const QByteArrayList& firstHeadlines,
                                bool useFileNameTitles)
{
    QByteArray list;
    for (qsizetype n = 0; n < directoryPagePaths.size(); ++n) {
        const QByteArray fileName = CodePage::encode(TextHelpers::fileNameOf(directoryPagePaths.at(n)));
        // Headlines are matched by index, so firstHeadlines must keep the order of
        // directoryPagePaths; value() lets it be the shorter list.
        const QByteArray text =
            useFileNameTitles ? TextHelpers::PageTitleFromFileName(fileName) : firstHeadlines.value(n);
        // Putting the space in front of each item but the first leaves none at the end.
        if (n > 0) {
            list += ' ';
        }
        list += ListEntry(fileName, text);
    }
    return list;
}

bool UpdateListOfDirectories(const QString& sourcePath, const QString& targetPath, const QByteArray& content,
                             QString* error)
{
    return ReplaceMarkedBlock(sourcePath, targetPath, "<!-- %LISTOFDIRECTORIES% -->", "<!-- %ENDLISTOFDIRECTORIES% -->",
                              content, error);
}

bool LinkPageToDirectory(const Project& project, const RunState& state, QString* error)
{
    const QString& source = project.settings.LinkToAD;
    const QString target = TextHelpers::WithTrailingSeparator(state.OutputFolder) + TextHelpers::fileNameOf(source);
    const QByteArray content =
        DirectoryListContent(state.DirectoryPagePaths, project.FirstHeadlines, project.settings.chkUseADPN);
    return UpdateListOfDirectories(source, target, content, error);
}
