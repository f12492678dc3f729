#include "ProjectFile.h"

#include "CodePage.h"
#include "IniDocument.h"
#include "PasswordProtection.h"
#include "TextFile.h"
#include "TextHelpers.h"

#include <QFileInfo>
#include <QSet>

namespace {

constexpr QByteArrayView ProjectSection = "ProjectSpecific";
constexpr QByteArrayView LatestSection = "LATEST";
constexpr QByteArrayView HeadlinesSection = "Headlines";
constexpr QByteArrayView FilesSection = "Files";
constexpr QByteArrayView FtpSection = "FTPSpecific";

// A count read from the file never makes more list entries than the file can sensibly mean: an honest
// file holds at least as many entries as its count, and no list of the program grows beyond this size.
constexpr int CountLimit = 10000;

int boundedCount(int count, qsizetype entriesInSection)
{
    const qsizetype limit = qMax<qsizetype>(entriesInSection, CountLimit);
    return int(qBound(qsizetype(0), qsizetype(count), limit));
}

// A drop-down index outside the list means "no item chosen" (-1).
int listIndex(int value, int lastIndex)
{
    return (value < 0 || value > lastIndex) ? -1 : value;
}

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

QString text(const IniDocument& ini, QByteArrayView section, QByteArrayView key, const QString& defaultValue = {})
{
    if (!ini.hasKey(section, key)) {
        return defaultValue;
    }
    return CodePage::decode(ini.value(section, key));
}

// Keys of the Files section. A path may itself hold "=": since every value is the entry's index, a line
// whose text after its last "=" is an integer is split there, which gives such paths back whole. Other
// lines split at their first "=". Paths are listed once, at their first place (a..z compared case-blind).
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
        const QByteArray upper = TextHelpers::upperAscii(path);
        if (seen.contains(upper)) {
            continue;
        }
        seen.insert(upper);
        files.append(CodePage::decode(path));
    }
    return files;
}

void writeProjectSpecific(IniDocument& ini, const Project& project)
{
    const ProjectSettings& s = project.settings;
    const ContinuationState& c = project.continuation;
    auto setText = [&](QByteArrayView key, const QString& value) {
        ini.setValue(ProjectSection, key, CodePage::encode(value));
    };
    setText("HTMLTemplate", s.HTMLTemplate);
    setText("ArticleTemplate", s.ArticleTemplate);
    setText("ArticleDirectoryName", s.ArticleDirectoryName);
    setText("MetaDescription", s.MetaDescription);
    ini.setFlag(ProjectSection, "chkUseADPN", s.chkUseADPN);
    ini.setFlag(ProjectSection, "chkUseHD", s.chkUseHD);
    setText("LinkToAD", s.LinkToAD);
    ini.setFlag(ProjectSection, "chkLinkToAD", s.chkLinkToAD);
    ini.setInteger(ProjectSection, "FRESH_Count", int(project.FilesToUpdate.size()));
    for (qsizetype i = 0; i < project.FilesToUpdate.size(); ++i) {
        ini.setValue(LatestSection, numbered("File", i), CodePage::encode(project.FilesToUpdate[i]));
    }
    ini.setFlag(ProjectSection, "chkPrefix", s.chkPrefix);
    ini.setInteger(ProjectSection, "Prefix", s.Prefix);
    ini.setFlag(ProjectSection, "chkAutoIncrease", s.chkAutoIncrease);
    ini.setFlag(ProjectSection, "chkNoDescription", s.chkNoDescription);
    ini.setFlag(ProjectSection, "chkNoArticles", s.chkNoArticles);
    ini.setFlag(ProjectSection, "IncludeDescription", s.chkIncludeDescription);
    ini.setFlag(ProjectSection, "DashSeparator", s.radioDash);
    setText("FileExtension", s.FileExtension);
    ini.setFlag(ProjectSection, "MakeURLsActive", s.chkMakeURLs);
    setText("TargetDirectory", s.TargetDirectory);
    ini.setFlag(ProjectSection, "chkABold", s.chkABold);
    ini.setFlag(ProjectSection, "chkAItalic", s.chkAItalic);
    ini.setFlag(ProjectSection, "chkHItalic", s.chkHItalic);
    ini.setFlag(ProjectSection, "AddToLast", c.AddToLast);
    ini.setFlag(ProjectSection, "UseFRESH", s.chkUseFRESH);
    ini.setInteger(ProjectSection, "NrArticles", s.NrArticles);
    ini.setInteger(ProjectSection, "StartIndex", s.StartIndex);
    ini.setInteger(ProjectSection, "Headlines", int(c.HeadlineList.size()));
    ini.setInteger(ProjectSection, "LIndex", c.LIndex);
    setText("LHeadline", c.LHeadline);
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

void writeFiles(IniDocument& ini, const QStringList& files)
{
    ini.eraseSection(FilesSection);
    for (qsizetype i = 0; i < files.size(); ++i) {
        ini.setInteger(FilesSection, CodePage::encode(files[i]), int(i));
    }
}

// The stored form of a password. A protected value already in the file that holds the same password is
// kept: protecting again would give new bytes every time and rewrite an unchanged project.
bool storedPassword(const IniDocument& ini, QByteArrayView key, const QString& password, QByteArray* stored,
                    QString* error)
{
    const QByteArray existing = ini.value(FtpSection, key);
    if (!password.isEmpty() && existing != CodePage::encode(password) && unprotectPassword(existing) == password) {
        *stored = existing;
        return true;
    }
    return protectPassword(password, stored, error);
}

bool writeFtp(IniDocument& ini, const ProjectSettings& s, QString* error)
{
    QByteArray password;
    QByteArray proxyPassword;
    if (!storedPassword(ini, "Password", s.FTPPassword, &password, error) ||
        !storedPassword(ini, "ProxyPassword", s.FTPProxyPassword, &proxyPassword, error)) {
        return false;
    }
    auto setText = [&](QByteArrayView key, const QString& value) {
        ini.setValue(FtpSection, key, CodePage::encode(value));
    };
    setText("Hostname", s.FTPHostname);
    setText("Port", s.FTPPort);
    ini.setFlag(FtpSection, "Passive", s.FTPPassive);
    setText("Username", s.FTPUsername);
    ini.setValue(FtpSection, "Password", password);
    setText("Directory", s.FTPDirectory);
    ini.setFlag(FtpSection, "UseProxy", s.FTPUseProxy);
    setText("ProxyHostname", s.FTPProxyHostname);
    setText("ProxyPort", s.FTPProxyPort);
    setText("ProxyUsername", s.FTPProxyUsername);
    ini.setValue(FtpSection, "ProxyPassword", proxyPassword);
    ini.setInteger(FtpSection, "ProxyType", s.FTPProxyType);
    ini.setFlag(FtpSection, "EnableSchedule", s.chkEnableSchedule);
    ini.setInteger(FtpSection, "UploadFrequency", s.comboUploadFrequency);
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
    nameProjectFile(project, path, host);

    QByteArray before;
    bool existed = false;
    QString error;
    if (!readExisting(path, &before, &existed, &error)) {
        warn(host, cannotWriteMessage(path, error));
        return false;
    }

    IniDocument ini = IniDocument::fromBytes(before);
    writeProjectSpecific(ini, project);
    writeHeadlines(ini, project.continuation);
    writeFiles(ini, project.FilesListBox);
    if (!writeFtp(ini, project.settings, &error)) {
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

    ProjectSettings s;
    s.HTMLTemplate = text(ini, ProjectSection, "HTMLTemplate");
    s.ArticleTemplate = text(ini, ProjectSection, "ArticleTemplate");
    s.ArticleDirectoryName = text(ini, ProjectSection, "ArticleDirectoryName");
    s.MetaDescription = text(ini, ProjectSection, "MetaDescription");
    // The two link-text choices exclude each other: setting chkUseHD clears chkUseADPN.
    s.chkUseADPN = ini.flag(ProjectSection, "chkUseADPN", true);
    s.chkUseHD = ini.flag(ProjectSection, "chkUseHD", false);
    if (s.chkUseHD) {
        s.chkUseADPN = false;
    }
    s.LinkToAD = text(ini, ProjectSection, "LinkToAD");
    s.chkLinkToAD = ini.flag(ProjectSection, "chkLinkToAD", false);
    s.chkPrefix = ini.flag(ProjectSection, "chkPrefix", false);
    s.chkUseFRESH = ini.flag(ProjectSection, "UseFRESH", false);

    QStringList filesToUpdate;
    const int freshCount =
        boundedCount(ini.integer(ProjectSection, "FRESH_Count", 0), ini.entries(LatestSection).size());
    for (int i = 0; i < freshCount; ++i) {
        filesToUpdate.append(text(ini, LatestSection, numbered("File", i)));
    }

    s.Prefix = ini.integer(ProjectSection, "Prefix", 0);
    s.chkAutoIncrease = ini.flag(ProjectSection, "chkAutoIncrease", false);
    s.chkNoDescription = ini.flag(ProjectSection, "chkNoDescription", false);
    s.chkNoArticles = ini.flag(ProjectSection, "chkNoArticles", false);
    s.radioDash = ini.flag(ProjectSection, "DashSeparator", true);
    s.FileExtension = text(ini, ProjectSection, "FileExtension");
    s.chkMakeURLs = ini.flag(ProjectSection, "MakeURLsActive", false);
    s.chkIncludeDescription = ini.flag(ProjectSection, "IncludeDescription", false);
    s.TargetDirectory = text(ini, ProjectSection, "TargetDirectory");
    s.chkABold = ini.flag(ProjectSection, "chkABold", false);
    s.chkAItalic = ini.flag(ProjectSection, "chkAItalic", false);
    s.chkHItalic = ini.flag(ProjectSection, "chkHItalic", false);
    s.NrArticles = ProjectSettings::clampNrArticles(ini.integer(ProjectSection, "NrArticles", 30));
    s.StartIndex = ini.integer(ProjectSection, "StartIndex", 1);

    ContinuationState c;
    c.AddToLast = ini.flag(ProjectSection, "AddToLast", false);
    c.LIndex = ini.integer(ProjectSection, "LIndex", 0);
    c.LHeadline = text(ini, ProjectSection, "LHeadline");
    const int headlineCount =
        boundedCount(ini.integer(ProjectSection, "Headlines", 0), ini.entries(HeadlinesSection).size());
    for (int i = 0; i < headlineCount; ++i) {
        c.HeadlineList.append(ini.value(HeadlinesSection, numbered("Headline", i)));
        c.FileNameList.append(ini.value(HeadlinesSection, numbered("FileName", i)));
        c.DescriptionList.append(ini.value(HeadlinesSection, numbered("Description", i)));
    }

    s.FTPHostname = text(ini, FtpSection, "Hostname");
    s.FTPPort = text(ini, FtpSection, "Port", QStringLiteral("21"));
    s.FTPPassive = ini.flag(FtpSection, "Passive", false);
    s.FTPUsername = text(ini, FtpSection, "Username");
    s.FTPPassword = unprotectPassword(ini.value(FtpSection, "Password"));
    s.FTPDirectory = text(ini, FtpSection, "Directory");
    s.FTPUseProxy = ini.flag(FtpSection, "UseProxy", false);
    s.FTPProxyHostname = text(ini, FtpSection, "ProxyHostname");
    s.FTPProxyPort = text(ini, FtpSection, "ProxyPort", QStringLiteral("0"));
    s.FTPProxyUsername = text(ini, FtpSection, "ProxyUsername");
    s.FTPProxyPassword = unprotectPassword(ini.value(FtpSection, "ProxyPassword"));
    s.FTPProxyType = listIndex(ini.integer(FtpSection, "ProxyType", 0), 5);
    s.chkEnableSchedule = ini.flag(FtpSection, "EnableSchedule", false);
    s.comboUploadFrequency = listIndex(ini.integer(FtpSection, "UploadFrequency", 0), 3);

    project.settings = s;
    project.continuation = c;
    project.FilesToUpdate = filesToUpdate;
    project.FilesListBox = articleFiles(ini);
    project.UpdateADPage();

    if (!project.AutoRun) {
        host.showMessage(QStringLiteral("Project Loaded"),
                         QStringLiteral("Project has been loaded from:\r\n\r\n") + path, MessageIcon::Information,
                         MessageButtons::Ok);
    }
    project.Unchanged = true;
    return true;
}
