#include "CodePage.h"
#include "Commands.h"
#include "ConsoleMessageHost.h"
#include "ProjectFile.h"

#include <QFileInfo>

#include <cstdio>

namespace {

class Listing
{
public:
    void add(const char* name, const QString& value) { m_text += QLatin1String(name) + u'=' + value + u'\n'; }
    void add(const char* name, bool value) { add(name, value ? QStringLiteral("1") : QStringLiteral("0")); }
    void add(const char* name, int value) { add(name, QString::number(value)); }
    void add(const char* name, const QStringList& values)
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            m_text += QLatin1String(name) + u'[' + QString::number(i) + QStringLiteral("]=") + values[i] + u'\n';
        }
    }
    void add(const char* name, const QByteArrayList& values)
    {
        QStringList decoded;
        for (const QByteArray& v : values) {
            decoded.append(CodePage::decode(v));
        }
        add(name, decoded);
    }
    // Passwords are never shown: only whether one is set.
    void addSecret(const char* name, const QString& value)
    {
        add(name, value.isEmpty() ? QString() : QStringLiteral("(set)"));
    }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

QString listing(const Project& p)
{
    const ProjectSettings& s = p.settings;
    const ContinuationState& c = p.continuation;
    Listing l;
    l.add("HTMLTemplate", s.HTMLTemplate);
    l.add("ArticleTemplate", s.ArticleTemplate);
    l.add("ArticleDirectoryName", s.ArticleDirectoryName);
    l.add("MetaDescription", s.MetaDescription);
    l.add("FilesListBox", p.FilesListBox);
    l.add("chkPrefix", s.chkPrefix);
    l.add("Prefix", s.Prefix);
    l.add("chkAutoIncrease", s.chkAutoIncrease);
    l.add("radioDash", s.radioDash);
    l.add("radioUnderscore", !s.radioDash);
    l.add("FileExtension", s.FileExtension);
    l.add("chkNoDescription", s.chkNoDescription);
    l.add("TargetDirectory", s.TargetDirectory);
    l.add("chkABold", s.chkABold);
    l.add("chkAItalic", s.chkAItalic);
    l.add("chkHItalic", s.chkHItalic);
    l.add("chkMakeURLs", s.chkMakeURLs);
    l.add("chkNoArticles", s.chkNoArticles);
    l.add("chkIncludeDescription", s.chkIncludeDescription);
    l.add("NrArticles", s.NrArticles);
    l.add("StartIndex", s.StartIndex);
    l.add("ADPage", p.ADPage);
    l.add("chkUseFRESH", s.chkUseFRESH);
    l.add("FilesToUpdate", p.FilesToUpdate);
    l.add("chkLinkToAD", s.chkLinkToAD);
    l.add("LinkToAD", s.LinkToAD);
    l.add("chkUseADPN", s.chkUseADPN);
    l.add("chkUseHD", s.chkUseHD);
    l.add("FTPHostname", s.FTPHostname);
    l.add("FTPPort", s.FTPPort);
    l.add("FTPUsername", s.FTPUsername);
    l.addSecret("FTPPassword", s.FTPPassword);
    l.add("FTPPassive", s.FTPPassive);
    l.add("FTPDirectory", s.FTPDirectory);
    l.add("FTPUseProxy", s.FTPUseProxy);
    l.add("FTPProxyHostname", s.FTPProxyHostname);
    l.add("FTPProxyPort", s.FTPProxyPort);
    l.add("FTPProxyUsername", s.FTPProxyUsername);
    l.addSecret("FTPProxyPassword", s.FTPProxyPassword);
    l.add("FTPProxyType", s.FTPProxyType);
    l.add("chkEnableSchedule", s.chkEnableSchedule);
    l.add("comboUploadFrequency", s.comboUploadFrequency);
    l.add("AddToLast", c.AddToLast);
    l.add("LIndex", c.LIndex);
    l.add("LHeadline", c.LHeadline);
    l.add("HeadlineList", c.HeadlineList);
    l.add("FileNameList", c.FileNameList);
    l.add("DescriptionList", c.DescriptionList);
    return l.text();
}

void printTo(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

} // namespace

int runShowCommand(const QStringList& arguments)
{
    if (arguments.size() != 1) {
        printTo(stderr, QStringLiteral("Usage: quorvel show PROJECT.prj\n"));
        return 2;
    }
    const QString path = QFileInfo(arguments.first()).absoluteFilePath();
    if (!QFileInfo::exists(path)) {
        printTo(stderr, QStringLiteral("quorvel show: %1: no such file\n").arg(arguments.first()));
        return 1;
    }
    Project project;
    WarningsOnlyHost host;
    if (!LoadProject(project, path, host)) {
        return 1;
    }
    printTo(stdout, listing(project));
    return 0;
}
