#include "ProjectFile.h"

#include "CodePage.h"
#include "IniDocument.h"
#include "KeptPath.h"
#include "NumberedList.h"
#include "SettingsTable.h"
#include "TextFile.h"
#include "TextHelpers.h"

#include <QFileInfo>
#include <QSet>

namespace {

constexpr QByteArrayView LatestSection = "LATEST";
constexpr QByteArrayView HeadlinesSection = "Headlines";
constexpr QByteArrayView FilesSection = "Files";
// FirstHeadline<page number>=headline; written only when it has entries.
constexpr QByteArrayView DirectoryPagesSection = "DirectoryPages";
constexpr QByteArrayView FirstHeadlinePrefix = "FirstHeadline";

QByteArray numbered(const char* prefix, qsizetype index)
{
    return QByteArray(prefix) + QByteArray::number(index);
}

QString readProblem(const QString& cause)
{
    return QStringLiteral("The project file cannot be read, so nothing was changed.\r\n\r\n") + cause;
}

// Reads the file at path, or nothing when no file stands there. False when a file (or folder) is there
// but cannot be read.
bool readExisting(const QString& path, QByteArray* bytes, bool* existed, QString* error)
{
    const QFileInfo info(path);
    *existed = info.exists();
    if (!*existed) {
        bytes->clear();
        return true;
    }
    return TextFile::readBytes(path, bytes, error);
}

// The entries of a list section whose count the ProjectSpecific section keeps.
NumberedList readProjectList(const IniDocument& ini, QByteArrayView countKey, QByteArrayView listSection,
                             std::initializer_list<QByteArrayView> prefixes)
{
    return readNumberedList(ini, listSection, prefixes, ini.integer(ProjectSpecificSection, countKey, 0));
}

QStringList readFilesToUpdate(const IniDocument& ini)
{
    QStringList files;
    for (const qsizetype i : readProjectList(ini, FreshCountKey, LatestSection, {"File"}).numbers) {
        files.append(CodePage::decode(ini.value(LatestSection, numbered("File", i))));
    }
    return files;
}

// The three lists stay side by side: an entry whose headline, file name or description is missing
// reads it as empty.
void readHeadlines(const IniDocument& ini, ContinuationState& c)
{
    for (const qsizetype i :
         readProjectList(ini, HeadlineCountKey, HeadlinesSection, {"Headline", "FileName", "Description"}).numbers) {
        c.HeadlineList.append(ini.value(HeadlinesSection, numbered("Headline", i)));
        c.FileNameList.append(ini.value(HeadlinesSection, numbered("FileName", i)));
        c.DescriptionList.append(ini.value(HeadlinesSection, numbered("Description", i)));
    }
}

void readPageFirstHeadlines(const IniDocument& ini, ContinuationState& c)
{
    const QByteArray upperPrefix = TextHelpers::upperAscii(FirstHeadlinePrefix);
    for (const auto& [key, value] : ini.entries(DirectoryPagesSection)) {
        if (!TextHelpers::upperAscii(key).startsWith(upperPrefix)) {
            continue;
        }
        bool isNumber = false;
        const int page = TextHelpers::parseInteger(QByteArrayView(key).sliced(upperPrefix.size()), &isNumber);
        if (isNumber && !c.PageFirstHeadlines.contains(page)) {
            c.PageFirstHeadlines.insert(page, value);
        }
    }
}

// Keys of the Files section. A path may itself hold "=": since every value is the entry's index, a line
// whose text after its last "=" is an integer is split there, which gives such paths back whole. Other
// lines split at their first "=". Paths are listed once, at their first place (compared as the file
// system compares them: "Art.txt" and "art.txt" are two files on Linux).
QStringList articleFiles(const IniDocument& ini)
{
    QStringList files;
    QSet<QByteArray> seen;
    for (const auto& [key, value] : ini.entries(FilesSection)) {
        QByteArray path = key;
        const qsizetype lastEq = value.lastIndexOf('=');
        if (lastEq >= 0) {
            bool isIndex = false;
            TextHelpers::parseInteger(QByteArrayView(value).sliced(lastEq + 1), &isIndex);
            if (isIndex) {
                path = key + '=' + value.first(lastEq);
            }
        }
        if (path.isEmpty()) {
            continue;
        }
        // Compared as they will be written again: two keys whose bytes differ only where neither is
        // valid text decode to the same path, and the file can keep only one of them.
        QString decoded = CodePage::decode(path);
        const QByteArray pathKey = TextHelpers::pathKey(CodePage::encode(decoded));
        if (seen.contains(pathKey)) {
            continue;
        }
        seen.insert(pathKey);
        files.append(std::move(decoded));
    }
    return files;
}

// Reads everything the file keeps of a project, as a new Project.
Project readProject(const IniDocument& ini)
{
    Project read;
    readSettings(ini, ProjectSpecificSection, read);
    readSettings(ini, FtpSpecificSection, read);
    // The two link-text choices exclude each other: chkUseHD wins.
    if (read.settings.chkUseHD) {
        read.settings.chkUseADPN = false;
    }
    read.FilesToUpdate = readFilesToUpdate(ini);
    readHeadlines(ini, read.continuation);
    readPageFirstHeadlines(ini, read.continuation);
    read.FilesListBox = articleFiles(ini);
    return read;
}

// The LATEST section: the site pages whose LATEST block is refreshed.
void writeFilesToUpdate(IniDocument& ini, const QStringList& files)
{
    for (qsizetype i = 0; i < files.size(); ++i) {
        ini.setValue(LatestSection, numbered("File", i), CodePage::encode(files[i]));
    }
}

void writeHeadlines(IniDocument& ini, const ContinuationState& c)
{
    // FileNameList may hold one name more than HeadlineList (after an exactly full last page); that
    // name is not saved, as only HeadlineList's count is stored.
    for (qsizetype i = 0; i < c.HeadlineList.size(); ++i) {
        ini.setValue(HeadlinesSection, numbered("Headline", i), c.HeadlineList[i]);
        ini.setValue(HeadlinesSection, numbered("FileName", i), c.FileNameList.value(i));
        ini.setValue(HeadlinesSection, numbered("Description", i), c.DescriptionList.value(i));
    }
}

void writePageFirstHeadlines(IniDocument& ini, const ContinuationState& c)
{
    ini.eraseSection(DirectoryPagesSection);
    for (auto it = c.PageFirstHeadlines.cbegin(); it != c.PageFirstHeadlines.cend(); ++it) {
        const QByteArray key = FirstHeadlinePrefix.toByteArray() + QByteArray::number(it.key());
        ini.appendValue(DirectoryPagesSection, key, it.value());
    }
}

// Each path once, at its first place. Appended, not set: keys match case-blind, while two paths that
// differ only in letter case are two files where the file system says so.
void writeFiles(IniDocument& ini, const QStringList& files)
{
    ini.eraseSection(FilesSection);
    QSet<QByteArray> written;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QByteArray path = CodePage::encode(files[i]);
        const QByteArray key = TextHelpers::pathKey(path);
        if (!written.contains(key)) {
            written.insert(key);
            ini.appendValue(FilesSection, path, QByteArray::number(i));
        }
    }
}

// The first listed path the project file cannot keep as it is, with the message naming it.
bool everyPathCanBeKept(const Project& project, QString* message)
{
    for (const QStringList* list : {&project.FilesListBox, &project.FilesToUpdate}) {
        for (const QString& path : *list) {
            if (!canKeepPathInProject(path, message)) {
                return false;
            }
        }
    }
    return true;
}

QString cannotWriteMessage(const QString& path, const QString& cause)
{
    return QStringLiteral("Cannot write to the file ") + TextHelpers::fileNameOf(path).toUpper() +
           QStringLiteral(".\r\nPlease check that the file is available, that its attributes are set to Archive "
                          "and that no other program uses it.\r\n\r\n") +
           cause;
}

void warn(MessageHost& host, const QString& text)
{
    host.showMessage(QStringLiteral("Warning"), text, MessageIcon::Warning, MessageButtons::Ok);
}

void nameProjectFile(Project& project, const QString& path, MessageHost& host)
{
    project.Untitled = false;
    project.ProjectPath = path;
    host.setWindowTitle(project.windowTitle());
}

} // namespace

bool SaveProject(Project& project, const QString& path, MessageHost& host)
{
    QString error;
    // Refused before anything changes: writing such a path would change it without a word.
    if (!everyPathCanBeKept(project, &error)) {
        warn(host, QStringLiteral("The project was not saved.\r\n\r\n") + error);
        return false;
    }
    nameProjectFile(project, path, host);

    QByteArray before;
    bool existed = false;
    if (!readExisting(path, &before, &existed, &error)) {
        warn(host, cannotWriteMessage(path, error));
        return false;
    }

    // Sections in this order, so that a new file lists them so.
    IniDocument ini = IniDocument::fromBytes(before);
    if (!writeSettings(ini, ProjectSpecificSection, project, &error)) {
        warn(host, cannotWriteMessage(path, error));
        return false;
    }
    writeFilesToUpdate(ini, project.FilesToUpdate);
    writeHeadlines(ini, project.continuation);
    writePageFirstHeadlines(ini, project.continuation);
    writeFiles(ini, project.FilesListBox);
    if (!writeSettings(ini, FtpSpecificSection, project, &error)) {
        warn(host, cannotWriteMessage(path, error));
        return false;
    }

    const QByteArray after = ini.toBytes();
    if ((!existed || after != before) && !TextFile::writeBytes(path, after, &error, TextFile::WriteMode::Atomic)) {
        warn(host, cannotWriteMessage(path, error));
        return false;
    }

    host.showMessage(QStringLiteral("Project Saved"), QStringLiteral("Project has been saved to:\r\n\r\n") + path,
                     MessageIcon::Information, MessageButtons::Ok);
    project.Unchanged = true;
    return true;
}

bool LoadProject(Project& project, const QString& path, MessageHost& host)
{
    // The whole file is read before anything changes, so a file that cannot be read leaves the project,
    // its path and the window title as they were.
    QByteArray bytes;
    bool existed = false;
    QString error;
    if (!readExisting(path, &bytes, &existed, &error)) {
        warn(host, readProblem(error));
        return false;
    }
    const IniDocument ini = IniDocument::fromBytes(bytes);

    nameProjectFile(project, path, host);

    Project read = readProject(ini);
    project.settings = std::move(read.settings);
    project.continuation = std::move(read.continuation);
    project.FilesToUpdate = std::move(read.FilesToUpdate);
    project.FilesListBox = std::move(read.FilesListBox);
    project.UpdateADPage();

    if (!project.AutoRun) {
        host.showMessage(QStringLiteral("Project Loaded"),
                         QStringLiteral("Project has been loaded from:\r\n\r\n") + path, MessageIcon::Information,
                         MessageButtons::Ok);
    }
    project.Unchanged = true;
    return true;
}

bool isProjectFileContent(QByteArrayView bytes)
{
    if (bytes.isEmpty()) {
        return true;
    }
    if (bytes.contains('\0')) {
        return false;
    }
    return IniDocument::fromBytes(bytes).hasSection(ProjectSpecificSection);
}
