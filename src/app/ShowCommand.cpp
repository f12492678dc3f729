/*
 * Prints a project's settings and lists on standard output as name=value lines, as one JSON
 * object, or as the bare names in FilesListBox. runShowCommand checks the arguments and loads the
 * project for reading; listing then fills a Listing in the order the output has, and asText or
 * asJson turns the collected ListedValue entries into one string. Both forms work from the same
 * entries, so a value added in listing appears in both.
 */
#include "CodePage.h"
#include "CommandHelp.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "ConsoleMessageHost.h"
#include "ProjectFile.h"
#include "SettingsTable.h"
#include "Terminal.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>

#include <cstdio>

namespace {

// One value of the listing, kept with its kind so that it can be printed as text or as JSON.
struct ListedValue
{
    QString name;
    QJsonValue value; // a string, a number, true/false, or an array of strings
};

// "name=value" lines; a list one line per entry as "name[i]=value".
QString asText(const QList<ListedValue>& values)
{
    // An empty list gives no line at all here, while asJson writes it as []. Two files in
    // FilesListBox give FilesListBox[0]=... and FilesListBox[1]=.... Strings go through
    // forTerminal; flags are printed as 1 or 0, not as true or false.
    QString text;
    for (const ListedValue& v : values) {
        if (v.value.isArray()) {
            const QJsonArray items = v.value.toArray();
            for (qsizetype i = 0; i < items.size(); ++i) {
                text += v.name + u'[' + QString::number(i) + QStringLiteral("]=") +
                        CommandSupport::forTerminal(items[i].toString()) + u'\n';
            }
        } else if (v.value.isBool()) {
            text += v.name + u'=' + (v.value.toBool() ? u'1' : u'0') + u'\n';
        } else if (v.value.isDouble()) {
            text += v.name + u'=' + QString::number(v.value.toInteger()) + u'\n';
        } else {
            text += v.name + u'=' + CommandSupport::forTerminal(v.value.toString()) + u'\n';
        }
    }
    return text;
}

// One JSON object, the names in the order of the text listing.
QString asJson(const QList<ListedValue>& values)
{
    // QJsonObject sorts its keys and would lose the listing's order, so braces, names and commas
    // are put together by hand.
    QString text = QStringLiteral("{\n");
    for (qsizetype i = 0; i < values.size(); ++i) {
        // A one-element array gives the JSON form of a single value.
        QByteArray one = QJsonDocument(QJsonArray{values[i].value}).toJson(QJsonDocument::Compact);
        // Cuts off the array's brackets: ["a"] is 5 bytes, and the 3 bytes from position 1 are
        // "a", with its quotes and any escapes kept.
        one = one.sliced(1, one.size() - 2);
        QByteArray name = QJsonDocument(QJsonArray{values[i].name}).toJson(QJsonDocument::Compact);
        name = name.sliced(1, name.size() - 2);
        text += QStringLiteral("  ") + QString::fromUtf8(name) + QStringLiteral(": ") + QString::fromUtf8(one) +
                (i + 1 < values.size() ? QStringLiteral(",\n") : QStringLiteral("\n"));
    }
    return text + QStringLiteral("}\n");
}

// The listing follows the window: settings under their member names, with the lists and the values
// worked out from the settings where the window shows them. Passwords are never shown, only whether
// one is set.
class Listing
{
public:
    // Only a reference is kept, so the project must outlive the Listing.
    explicit Listing(const Project& project) : m_project(project) {}

    void addSettings(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            const SettingRow* row = settingByName(name);
            // A misspelt name stops a debug build here; in a release build it is skipped, and its
            // row then turns up through addRemainingSettings unless it is a Count.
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
            // The lookup compares addresses, so it relies on settingByName returning pointers to
            // the same row objects that settingRows goes through. A Count row is listed only when
            // addSettings names it.
            if (row.kind != SettingKind::Count && !m_listed.contains(&row)) {
                addSetting(row);
            }
        }
    }
    void add(const char* name, const QString& value) { m_values.append({QLatin1String(name), value}); }
    // A string literal passed as the value would land here, because pointer to bool beats the
    // conversion to QString; wrap text in a QString first.
    void add(const char* name, bool value) { m_values.append({QLatin1String(name), value}); }
    void add(const char* name, const QStringList& values)
    {
        m_values.append({QLatin1String(name), QJsonArray::fromStringList(values)});
    }
    void add(const char* name, const QByteArrayList& values)
    {
        QStringList decoded;
        for (const QByteArray& v : values) {
            decoded.append(CodePage::decode(v));
        }
        add(name, decoded);
    }
    const QList<ListedValue>& values() const { return m_values; }

private:
    void addSetting(const SettingRow& row)
    {
        // Only addRemainingSettings reads this set. A name given twice to addSettings is therefore
        // listed twice.
        m_listed.insert(&row);
        const QString value = settingText(row, m_project);
        switch (row.kind) {
        case SettingKind::Password:
            add(row.name, value.isEmpty() ? value : QStringLiteral("(set)"));
            return;
        case SettingKind::Flag:
            // Flags and numbers are read through the row's typed accessor rather than from
            // settingText, so that JSON gets true or 12 and not a quoted string.
            add(row.name, row.flag.in(m_project));
            return;
        case SettingKind::Integer:
        case SettingKind::ListIndex:
            m_values.append({QLatin1String(row.name), row.integer.in(m_project)});
            return;
        case SettingKind::Count:
            m_values.append({QLatin1String(row.name), row.count(m_project)});
            return;
        case SettingKind::Text:
            add(row.name, value);
            return;
        }
    }

    const Project& m_project;
    QSet<const SettingRow*> m_listed;
    QList<ListedValue> m_values;
};

QList<ListedValue> listing(const Project& p)
{
    Listing l(p);
    l.addSettings({"HTMLTemplate", "ArticleTemplate", "ArticleDirectoryName", "MetaDescription"});
    l.add("FilesListBox", p.FilesListBox);
    l.addSettings({"chkPrefix", "Prefix", "chkAutoIncrease", "radioDash"});
    // Not stored on its own: with radioDash true this lists radioUnderscore=0, otherwise 1.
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
    // Has to follow the last addSettings call, since a row named after it would be listed a second
    // time.
    l.addRemainingSettings();
    const ContinuationState& c = p.continuation;
    l.add("HeadlineList", c.HeadlineList);
    l.add("FileNameList", c.FileNameList);
    l.add("DescriptionList", c.DescriptionList);
    return l.values();
}

} // namespace

int runShowCommand(const CommandArguments& arguments)
{
    const bool json = arguments.has("--json");
    const bool files = arguments.has("--files");
    // Wrong usage returns 2 and a failed load 1. When both options are given, the message is about
    // them even if the file name is missing too.
    if (arguments.operands.size() != 1 || (json && files)) {
        return CommandSupport::fail("show",
                                    json && files ? QStringLiteral("give --json or --files, not both")
                                                  : QStringLiteral("name one project file"),
                                    2, commandUsage(*findNamedCommand(QStringLiteral("show"))));
    }
    Project project;
    QString path;
    if (!CommandSupport::loadExistingProject("show", arguments.operands.first(), &project, &path,
                                             CommandSupport::Access::Read)) {
        return 1;
    }
    if (files) {
        QString text;
        // std::as_const keeps the range loop from detaching the list, which would copy it if its
        // data were shared.
        for (const QString& file : std::as_const(project.FilesListBox)) {
            text += CommandSupport::forTerminal(file) + u'\n';
        }
        Terminal::print(stdout, text);
    } else {
        Terminal::print(stdout, json ? asJson(listing(project)) : asText(listing(project)));
    }
    return 0;
}
