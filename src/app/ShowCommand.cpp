#include "CodePage.h"
#include "Commands.h"
#include "ConsoleMessageHost.h"
#include "ProjectFile.h"
#include "SettingsTable.h"
#include "Terminal.h"

#include <QFileInfo>
#include <QSet>

#include <cstdio>

namespace {

// The listing follows the window: settings under their member names, with the lists and the values
// worked out from the settings where the window shows them. Passwords are never shown, only whether
// one is set.
class Listing
{
public:
    explicit Listing(const Project& project) : m_project(project) {}

    void addSettings(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            const SettingRow* row = settingByName(name);
            Q_ASSERT(row);
            if (row) {
                addSetting(*row);
            }
        }
    }
    // The settings no addSettings call has named yet, so a new one is listed before it has its place.
    void addRemainingSettings()
    {
        for (const SettingRow& row : settingRows()) {
            if (row.kind != SettingKind::Count && !m_listed.contains(&row)) {
                addSetting(row);
            }
        }
    }
    void add(const char* name, const QString& value) { m_text += QLatin1String(name) + u'=' + value + u'\n'; }
    void add(const char* name, bool value) { add(name, value ? QStringLiteral("1") : QStringLiteral("0")); }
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
    const QString& text() const { return m_text; }

private:
    void addSetting(const SettingRow& row)
    {
        m_listed.insert(&row);
        const QString value = settingText(row, m_project);
        const bool hidden = row.kind == SettingKind::Password && !value.isEmpty();
        add(row.name, hidden ? QStringLiteral("(set)") : value);
    }

    const Project& m_project;
    QSet<const SettingRow*> m_listed;
    QString m_text;
};

QString listing(const Project& p)
{
    Listing l(p);
    l.addSettings({"HTMLTemplate", "ArticleTemplate", "ArticleDirectoryName", "MetaDescription"});
    l.add("FilesListBox", p.FilesListBox);
    l.addSettings({"chkPrefix", "Prefix", "chkAutoIncrease", "radioDash"});
    l.add("radioUnderscore", !p.settings.radioDash);
    l.addSettings({"FileExtension", "chkNoDescription", "TargetDirectory", "chkABold", "chkAItalic", "chkHItalic",
                   "chkMakeURLs", "chkNoArticles", "chkIncludeDescription", "NrArticles", "StartIndex"});
    l.add("ADPage", p.ADPage);
    l.addSettings({"chkUseFRESH"});
    l.add("FilesToUpdate", p.FilesToUpdate);
    l.addSettings({"chkLinkToAD", "LinkToAD", "chkUseADPN", "chkUseHD"});
    l.addSettings({"FTPHostname", "FTPPort", "FTPUsername", "FTPPassword", "FTPPassive", "FTPDirectory"});
    l.addSettings({"FTPUseProxy", "FTPProxyHostname", "FTPProxyPort", "FTPProxyUsername", "FTPProxyPassword"});
    l.addSettings({"FTPProxyType", "chkEnableSchedule", "comboUploadFrequency"});
    l.addSettings({"AddToLast", "LIndex", "LHeadline"});
    l.addRemainingSettings();
    const ContinuationState& c = p.continuation;
    l.add("HeadlineList", c.HeadlineList);
    l.add("FileNameList", c.FileNameList);
    l.add("DescriptionList", c.DescriptionList);
    return l.text();
}

} // namespace

int runShowCommand(const QStringList& arguments)
{
    if (arguments.size() != 1) {
        Terminal::print(stderr, QStringLiteral("Usage: quorvel show PROJECT.prj\n"));
        return 2;
    }
    const QString path = QFileInfo(arguments.first()).absoluteFilePath();
    if (!QFileInfo::exists(path)) {
        Terminal::print(stderr, QStringLiteral("quorvel show: %1: no such file\n").arg(arguments.first()));
        return 1;
    }
    Project project;
    WarningsOnlyHost host;
    if (!LoadProject(project, path, host)) {
        return 1;
    }
    Terminal::print(stdout, listing(project));
    return 0;
}
