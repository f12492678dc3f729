#include "SettingAssignment.h"

#include "KeptPath.h"
#include "NearestName.h"
#include "PasswordPrompt.h"
#include "TextHelpers.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// This name has no row of its own in the lookup: it stands for the opposite of radioDash and is
// kept as an assignment to that row with inverted set.
const QLatin1String UnderscoreName("radioUnderscore");

bool settable(const SettingRow& row);

} // namespace

QStringList settableNames()
{
    QStringList names;
    for (const SettingRow& row : settingRows()) {
        if (settable(row)) {
            names.append(QLatin1String(row.name));
        }
    }
    names.insert(names.indexOf(QStringLiteral("radioDash")) + 1, UnderscoreName);
    names.append(QLatin1String(PagesToUpdateName));
    return names;
}

namespace {

// A row can be set when it has a pointer to a member of ProjectSettings. Rows without one are
// shown but refused by notSettableReason, as are sizes of lists.
bool settable(const SettingRow& row)
{
    switch (row.kind) {
    case SettingKind::Flag:
        return row.flag.setting != nullptr;
    case SettingKind::Integer:
    case SettingKind::ListIndex:
        return row.integer.setting != nullptr;
    case SettingKind::Text:
    case SettingKind::Password:
        return row.text.setting != nullptr;
    case SettingKind::Count:
        return false;
    }
    return false;
}

// Why a name that `quorvel show` prints cannot be set, or an empty text when it is no such name.
QString notSettableReason(const QString& name, const SettingRow* row)
{
    const auto is = [&name](const char* n) { return TextHelpers::equalsCaseBlind(name, QLatin1String(n)); };
    if (is("FilesListBox")) {
        return QStringLiteral("the article list is changed by \"quorvel add\" and \"quorvel remove\"");
    }
    if (is("ADPage")) {
        return QStringLiteral("it is worked out from ArticleDirectoryName, StartIndex, TargetDirectory and "
                              "FileExtension");
    }
    if (row && row->kind == SettingKind::Count) {
        return QStringLiteral("it is the size of a list and always follows the list");
    }
    if (is("HeadlineList") || is("FileNameList") || is("DescriptionList") || (row && !settable(*row))) {
        return QStringLiteral("it is where the last build left the directory pages, kept by every build; "
                              "\"quorvel restart-directory PROJECT.prj\" starts the directory pages anew");
    }
    return {};
}

QString allowedValues(const SettingRow& row)
{
    switch (row.kind) {
    case SettingKind::Flag:
        return QStringLiteral("1, 0, true, false, yes or no");
    case SettingKind::Integer:
        if (row.minimum == INT_MIN && row.maximum == INT_MAX) {
            return QStringLiteral("a whole number");
        }
        return QStringLiteral("a whole number from %1 to %2").arg(row.minimum).arg(row.maximum);
    case SettingKind::ListIndex: {
        QStringList items;
        const std::span<const char* const> names = settingItemNames(row);
        for (int i = row.minimum; i <= row.maximum; ++i) {
            items.append(i < int(names.size()) ? QStringLiteral("%1 (\"%2\")").arg(i).arg(QLatin1String(names[i]))
                                               : QString::number(i));
        }
        return QStringLiteral("one of ") + items.join(QStringLiteral(", "));
    }
    case SettingKind::Text:
        switch (row.form) {
        case TextForm::Port:
            return QStringLiteral("a port number from 1 to 65535 (empty or 0: the default)");
        case TextForm::WebAddress:
            return QStringLiteral("empty, or an address that starts with http:// or https:// and names a host");
        case TextForm::File:
            return QStringLiteral("a file (not a folder), on one line");
        case TextForm::Folder:
            return QStringLiteral("a folder (not a file), on one line");
        case TextForm::Any:
            break;
        }
        return QStringLiteral("any text on one line");
    case SettingKind::Password:
    case SettingKind::Count:
        return {};
    }
    return {};
}

// The words are compared with the value as given, without the trimming that numbers get. On false,
// flag is left untouched.
bool parseFlag(const QString& value, bool* flag)
{
    static const char* const yes[] = {"1", "true", "yes"};
    static const char* const no[] = {"0", "false", "no"};
    for (const char* word : yes) {
        if (TextHelpers::equalsCaseBlind(value, QLatin1String(word))) {
            *flag = true;
            return true;
        }
    }
    for (const char* word : no) {
        if (TextHelpers::equalsCaseBlind(value, QLatin1String(word))) {
            *flag = false;
            return true;
        }
    }
    return false;
}

bool parseListIndex(const SettingRow& row, const QString& value, int* index)
{
    const std::span<const char* const> names = settingItemNames(row);
    // Texts are tried before numbers, so an item whose text is itself a number is found by that
    // text: with the items "10" and "20", the value 10 means index 0.
    for (size_t i = 0; i < names.size(); ++i) {
        if (TextHelpers::equalsCaseBlind(value, QLatin1String(names[i]))) {
            *index = int(i);
            return true;
        }
    }
    bool ok = false;
    *index = TextHelpers::parseInteger(value.trimmed(), &ok);
    return ok && *index >= row.minimum && *index <= row.maximum;
}

bool isPort(const QString& value)
{
    if (value.trimmed().isEmpty()) {
        return true;
    }
    bool ok = false;
    const int port = TextHelpers::parseInteger(value.trimmed(), &ok);
    return ok && port >= 0 && port <= 65535;
}

bool isWebAddress(const QString& value)
{
    if (value.isEmpty()) {
        return true;
    }
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// Whether a text may stand for what the row's value is; a path that names nothing yet is taken with a
// warning (a template or an output folder may come later), one of the wrong kind is not.
bool takesText(TextForm form, const QString& value, QString* warning)
{
    switch (form) {
    case TextForm::Any:
        return true;
    case TextForm::Port:
        return isPort(value);
    case TextForm::WebAddress:
        return isWebAddress(value);
    case TextForm::File:
    case TextForm::Folder: {
        if (value.isEmpty()) {
            return true;
        }
        const QFileInfo info(value);
        if (!info.exists()) {
            *warning = value + QStringLiteral(" does not exist (yet)");
            return true;
        }
        return form == TextForm::File ? !info.isDir() : info.isDir();
    }
    }
    return true;
}

// FilesToUpdate=PAGE|PAGE...: checked as the window's "Add More Files" checks each page.
bool parsePages(const QString& value, SettingAssignment* a, QString* error)
{
    a->pagesToUpdate = true;
    for (const QString& page : value.split(u'|', Qt::SkipEmptyParts)) {
        const QFileInfo info(page);
        if (info.isDir()) {
            *error = QStringLiteral("\"") + a->given + QStringLiteral("\": ") + page +
                     QStringLiteral(" is a folder, not a page");
            return false;
        }
        QString refusal;
        if (!canKeepPathInProject(page, &refusal)) {
            *error = QStringLiteral("\"") + a->given + QStringLiteral("\": ") + refusal;
            return false;
        }
        if (!info.exists()) {
            a->warning += (a->warning.isEmpty() ? QString() : QStringLiteral("; ")) + page +
                          QStringLiteral(" does not exist (yet)");
        }
        a->pages.append(info.absoluteFilePath());
    }
    return true;
}

// Checks the value for the row; false when it is not one the window would take.
bool parseValue(const SettingRow& row, const QString& value, SettingAssignment* a)
{
    switch (row.kind) {
    case SettingKind::Flag:
        return parseFlag(value, &a->flag);
    case SettingKind::Integer: {
        bool ok = false;
        a->integer = TextHelpers::parseInteger(value.trimmed(), &ok);
        return ok && a->integer >= row.minimum && a->integer <= row.maximum;
    }
    case SettingKind::ListIndex:
        return parseListIndex(row, value, &a->integer);
    case SettingKind::Text:
        // A line break would end the line in the project file; it would be saved as a blank.
        a->text = value;
        return !value.contains(u'\r') && !value.contains(u'\n') && takesText(row.form, value, &a->warning);
    case SettingKind::Password:
    case SettingKind::Count:
        return false;
    }
    return false;
}

} // namespace

const SettingRow* settingForName(const QString& name, bool* inverted)
{
    if (inverted) {
        *inverted = false;
    }
    // Handled before the table, because the row returned bears another name; a caller that passes
    // no inverted cannot tell the two apart.
    if (TextHelpers::equalsCaseBlind(name, QString(UnderscoreName))) {
        if (inverted) {
            *inverted = true;
        }
        return settingByName("radioDash");
    }
    // toLatin1 replaces characters it cannot hold, so the name is converted back and compared.
    // Without this, a name with a foreign character would be looked up in an altered spelling.
    const QByteArray key = name.toLatin1();
    if (QString::fromLatin1(key) != name) {
        return nullptr;
    }
    // The shown names go before the keys of the project file, so where a word is both, the shown
    // name decides.
    for (const SettingRow& row : settingRows()) {
        if (TextHelpers::equalsCaseBlind(QByteArrayView(row.name), key)) {
            return &row;
        }
    }
    return settingByKey(key);
}

bool looksLikeAssignment(const QString& argument)
{
    const qsizetype eq = argument.indexOf(u'=');
    if (eq < 0) {
        const SettingRow* row = settingForName(argument);
        return row && row->kind == SettingKind::Password;
    }
    const QString name = argument.left(eq);
    return settingForName(name) || !notSettableReason(name, nullptr).isEmpty() ||
           TextHelpers::equalsCaseBlind(name, QLatin1String(PagesToUpdateName));
}

bool parseAssignment(const QString& argument, SettingAssignment* a, QString* error)
{
    a->given = argument;
    const qsizetype eq = argument.indexOf(u'=');
    const QString name = eq < 0 ? argument : argument.left(eq);
    if (eq >= 0 && TextHelpers::equalsCaseBlind(name, QLatin1String(PagesToUpdateName))) {
        return parsePages(argument.mid(eq + 1), a, error);
    }
    const SettingRow* row = settingForName(name, &a->inverted);
    const QString reason = notSettableReason(name, row);
    if (!reason.isEmpty()) {
        *error = name + QStringLiteral(" cannot be set: ") + reason + u'.';
        return false;
    }
    if (!row) {
        *error = QStringLiteral("unknown setting \"") + name + u'"' + didYouMean(name, settableNames()) +
                 QStringLiteral(". Settings: ") + settableNames().join(QStringLiteral(", ")) +
                 QStringLiteral(" (or their keys in the project file, as \"quorvel show\" and the README list them).");
        return false;
    }
    a->row = row;
    if (row->kind == SettingKind::Password) {
        if (eq >= 0) {
            *error = QLatin1String(row->name) +
                     QStringLiteral(": passwords are not taken from the command line (they would stay in the shell's "
                                    "history and the list of processes). Give the name alone, \"") +
                     QLatin1String(row->name) +
                     QStringLiteral("\", and type it when asked, or pass it on standard input.");
            return false;
        }
        a->readsPassword = true;
        return true;
    }
    if (eq < 0) {
        *error = QStringLiteral("\"") + argument + QStringLiteral("\" has no value: write ") +
                 QLatin1String(row->name) + QStringLiteral("=VALUE, where VALUE is ") + allowedValues(*row) + u'.';
        return false;
    }
    if (!parseValue(*row, argument.mid(eq + 1), a)) {
        *error = QStringLiteral("\"") + argument + QStringLiteral("\": ") +
                 QLatin1String(a->inverted ? "radioUnderscore" : row->name) + QStringLiteral(" must be ") +
                 allowedValues(*row) + u'.';
        return false;
    }
    return true;
}

// Goes on after a refusal to collect the other errors. Accepted assignments are appended even
// then, so a caller must not apply the list when the result is false. errors has to be empty on
// entry, because the result is read from it.
bool parseAssignments(const QStringList& arguments, QList<SettingAssignment>* assignments, QString* errors)
{
    for (const QString& argument : arguments) {
        SettingAssignment a;
        QString error;
        if (parseAssignment(argument, &a, &error)) {
            assignments->append(a);
        } else {
            *errors += error + u'\n';
        }
    }
    return errors->isEmpty();
}

bool readAssignedPasswords(QList<SettingAssignment>& assignments, QString* error)
{
    // Passwords are read in the order of the arguments, one line each, so piped input must hold
    // its lines in that order. The first one missing ends the loop, and the caller should then
    // drop the whole list.
    for (SettingAssignment& a : assignments) {
        if (!a.readsPassword) {
            continue;
        }
        QString cause;
        const std::optional<QString> password =
            readPassword(QLatin1String(a.row->name) + QStringLiteral(" (not shown): "), &cause);
        if (!password) {
            *error = QLatin1String(a.row->name) + QStringLiteral(": ") + cause;
            return false;
        }
        a.text = *password;
    }
    return true;
}

void applyAssignment(const SettingAssignment& a, Project& project)
{
    if (a.pagesToUpdate) {
        project.FilesToUpdate = a.pages;
        return;
    }
    const SettingRow& row = *a.row;
    switch (row.kind) {
    case SettingKind::Flag: {
        const bool value = a.inverted ? !a.flag : a.flag;
        row.flag.in(project) = value;
        // The two link texts are a choice of one: choosing one clears the other, as in the window.
        ProjectSettings& s = project.settings;
        if (row.flag.setting == &ProjectSettings::chkUseADPN) {
            s.chkUseHD = !value;
        } else if (row.flag.setting == &ProjectSettings::chkUseHD) {
            s.chkUseADPN = !value;
        }
        return;
    }
    case SettingKind::Integer:
    case SettingKind::ListIndex:
        row.integer.in(project) = a.integer;
        return;
    case SettingKind::Text:
    case SettingKind::Password:
        row.text.in(project) = a.text;
        return;
    case SettingKind::Count:
        return;
    }
}

QString describeSetting(const SettingRow& row, const Project& project)
{
    QString value = settingText(row, project);
    // An empty password stays visible as "NAME=", so one can see that none is set; any other is
    // masked without giving away its length.
    if (row.kind == SettingKind::Password && !value.isEmpty()) {
        value = QStringLiteral("(set)");
    }
    return QLatin1String(row.name) + u'=' + value;
}
