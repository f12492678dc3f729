/*
 * Moves a project's values between its members and two sections of an INI document, driven by one
 * constant table whose rows name the section, key, member, kind and default. Small builders make
 * the rows, filling the fields their kind uses, and the kind then picks the branch when a value is
 * read, written or turned into text. Loading takes stored numbers through storedInteger and
 * bounded, and texts through the code page or password decoding. Saving needs a document that
 * already holds the existing file's keys, because omitted defaults and kept passwords are decided
 * by what it contains.
 */
#include "SettingsTable.h"

#include "CodePage.h"
#include "IniDocument.h"
#include "PasswordProtection.h"
#include "TextHelpers.h"

#include <iterator>

namespace {

// The default is kept as 1 or 0 because flags are stored as integers: a file without chkUseADPN
// yields 1, which readSetting turns into true.
constexpr SettingRow flag(QByteArrayView section, QByteArrayView key, const char* name, SettingMember<bool> member,
                          bool defaultValue = false)
{
    SettingRow row{.section = section, .key = key, .name = name, .kind = SettingKind::Flag};
    row.flag = member;
    row.defaultInteger = defaultValue ? 1 : 0;
    return row;
}

// The default should lie within the limits, since readSetting passes it through bounded() just
// like a stored number.
constexpr SettingRow integer(QByteArrayView section, QByteArrayView key, const char* name, SettingMember<int> member,
                             int defaultValue, int minimum = INT_MIN, int maximum = INT_MAX)
{
    SettingRow row{.section = section, .key = key, .name = name, .kind = SettingKind::Integer};
    row.integer = member;
    row.defaultInteger = defaultValue;
    row.minimum = minimum;
    row.maximum = maximum;
    return row;
}

// The default is the list's first item.
constexpr SettingRow listIndex(QByteArrayView section, QByteArrayView key, const char* name, SettingMember<int> member,
                               std::size_t itemCount)
{
    SettingRow row{.section = section, .key = key, .name = name, .kind = SettingKind::ListIndex};
    row.integer = member;
    row.minimum = 0;
    // The maximum is the last valid index, not the item count: four encryption names give 3.
    // settingItemNames relies on this when it compares maximum + 1 with the length of a list.
    row.maximum = int(itemCount) - 1;
    return row;
}

// The row keeps the pointer to the default, so it must be a literal or something else that lives
// as long as the table.
constexpr SettingRow text(QByteArrayView section, QByteArrayView key, const char* name, SettingMember<QString> member,
                          const char* defaultValue = "")
{
    SettingRow row{.section = section, .key = key, .name = name, .kind = SettingKind::Text};
    row.text = member;
    row.defaultText = defaultValue;
    return row;
}

// Sets no default, so an empty password counts as the default in holdsDefault. The second member
// receives the stored text of a password that does not decrypt here, and storedPassword later
// compares against it.
constexpr SettingRow password(QByteArrayView section, QByteArrayView key, const char* name,
                              SettingMember<QString> member, SettingMember<QString> undecryptable)
{
    SettingRow row{.section = section, .key = key, .name = name, .kind = SettingKind::Password};
    row.text = member;
    row.undecryptable = undecryptable;
    return row;
}

// The key beside a password that holds protectedValueMark() of a value written protected
// ("PasswordMark" beside "Password"). Older files lack it: their passwords read as before, decrypted
// when they decrypt for this user, refused when they have the protected shape but do not, and taken as
// they stand otherwise.
QByteArray passwordMarkKey(const SettingRow& row)
{
    // The mark has no row of its own, so settingByKey does not find it; it is read and written
    // together with its password's row.
    return row.key.toByteArray() + "Mark";
}

// Wraps a text row to record what its value stands for. Reading and writing here ignore the form,
// so a value of the wrong form in a file is still loaded as it stands.
constexpr SettingRow holding(TextForm form, SettingRow row)
{
    row.form = form;
    return row;
}

// Count rows are listed under their key.
constexpr SettingRow count(QByteArrayView section, QByteArrayView key, int (*size)(const Project&))
{
    // The name is a plain C string taken from the view's data, so the key must be a whole literal
    // with its terminating zero, not a slice of a longer text.
    SettingRow row{.section = section, .key = key, .name = key.data(), .kind = SettingKind::Count};
    row.count = size;
    return row;
}

constexpr QByteArrayView Prj = ProjectSpecificSection;
constexpr QByteArrayView Ftp = FtpSpecificSection;
using S = ProjectSettings;
using C = ContinuationState;

// The order is the file's: files written before keep their bytes only while it stays so.
constexpr SettingRow Rows[] = {
    holding(TextForm::File, text(Prj, "HTMLTemplate", "HTMLTemplate", &S::HTMLTemplate)),
    holding(TextForm::File, text(Prj, "ArticleTemplate", "ArticleTemplate", &S::DirectoryTemplate)),
    text(Prj, "ArticleDirectoryName", "ArticleDirectoryName", &S::ArticleDirectoryName),
    text(Prj, "MetaDescription", "MetaDescription", &S::MetaDescription),
    flag(Prj, "chkUseADPN", "chkUseADPN", &S::chkUseADPN, true),
    flag(Prj, "chkUseHD", "chkUseHD", &S::chkUseHD),
    holding(TextForm::File, text(Prj, "LinkToAD", "LinkToAD", &S::LinkToAD)),
    flag(Prj, "chkLinkToAD", "chkLinkToAD", &S::chkLinkToAD),
    count(Prj, FreshCountKey, [](const Project& p) { return int(p.FilesToUpdate.size()); }),
    flag(Prj, "chkPrefix", "chkPrefix", &S::chkPrefix),
    integer(Prj, "Prefix", "Prefix", &S::Prefix, 0),
    flag(Prj, "chkAutoIncrease", "chkAutoIncrease", &S::chkAutoIncrease),
    flag(Prj, "chkNoDescription", "chkNoDescription", &S::chkNoDescription),
    flag(Prj, "chkNoArticles", "chkNoArticles", &S::chkNoArticles),
    flag(Prj, "IncludeDescription", "chkIncludeDescription", &S::chkIncludeDescription),
    flag(Prj, "DashSeparator", "radioDash", &S::radioDash, true),
    text(Prj, "FileExtension", "FileExtension", &S::FileExtension), // a new project has ".html"
    flag(Prj, "MakeURLsActive", "chkMakeURLs", &S::chkMakeURLs),
    holding(TextForm::Folder, text(Prj, "TargetDirectory", "TargetDirectory", &S::TargetDirectory)),
    flag(Prj, "chkABold", "chkABold", &S::chkABold),
    flag(Prj, "chkAItalic", "chkAItalic", &S::chkAItalic),
    flag(Prj, "chkHItalic", "chkHItalic", &S::chkHItalic),
    flag(Prj, "AddToLast", "AddToLast", &C::AddToLast),
    flag(Prj, "UseFRESH", "chkUseFRESH", &S::chkUseFRESH),
    integer(Prj, "NrArticles", "NrArticles", &S::NrArticles, 30, S::MinNrArticles, S::MaxNrArticles),
    integer(Prj, "StartIndex", "StartIndex", &S::StartIndex, 1),
    count(Prj, HeadlineCountKey, [](const Project& p) { return int(p.continuation.HeadlineList.size()); }),
    integer(Prj, "LIndex", "LIndex", &C::LIndex, 0),
    text(Prj, "LHeadline", "LHeadline", &C::LHeadline),
    omittedAtDefault(holding(TextForm::WebAddress, text(Prj, "SiteAddress", "SiteAddress", &S::SiteAddress))),
    omittedAtDefault(
        integer(Prj, "FeedEntries", "FeedEntries", &S::FeedEntries, 20, S::MinFeedEntries, S::MaxFeedEntries)),

    text(Ftp, "Hostname", "FTPHostname", &S::FTPHostname),
    holding(TextForm::Port, text(Ftp, "Port", "FTPPort", &S::FTPPort, "21")),
    flag(Ftp, "Passive", "FTPPassive", &S::FTPPassive),
    text(Ftp, "Username", "FTPUsername", &S::FTPUsername),
    password(Ftp, "Password", "FTPPassword", &S::FTPPassword, &S::FTPPasswordUndecryptable),
    text(Ftp, "Directory", "FTPDirectory", &S::FTPDirectory),
    flag(Ftp, "UseProxy", "FTPUseProxy", &S::FTPUseProxy),
    text(Ftp, "ProxyHostname", "FTPProxyHostname", &S::FTPProxyHostname),
    holding(TextForm::Port, text(Ftp, "ProxyPort", "FTPProxyPort", &S::FTPProxyPort, "0")),
    text(Ftp, "ProxyUsername", "FTPProxyUsername", &S::FTPProxyUsername),
    password(Ftp, "ProxyPassword", "FTPProxyPassword", &S::FTPProxyPassword, &S::FTPProxyPasswordUndecryptable),
    listIndex(Ftp, "ProxyType", "FTPProxyType", &S::FTPProxyType, std::size(ProxyTypeNames)),
    flag(Ftp, "EnableSchedule", "chkEnableSchedule", &S::chkEnableSchedule),
    listIndex(Ftp, "UploadFrequency", "comboUploadFrequency", &S::comboUploadFrequency,
              std::size(UploadFrequencyNames)),
    omittedAtDefault(outsideListReadsDefault(
        listIndex(Ftp, "Encryption", "Encryption", &S::FTPEncryption, std::size(EncryptionNames)))),
    omittedAtDefault(text(Ftp, "TrustedCertificate", "TrustedCertificate", &S::FTPTrustedCertificate)),
    omittedAtDefault(holding(
        TextForm::File, text(Ftp, "CertificateAuthorities", "CertificateAuthorities", &S::FTPCertificateAuthorities))),
    omittedAtDefault(flag(Ftp, "UploadChangedOnly", "UploadChangedOnly", &S::UploadChangedOnly)),
    omittedAtDefault(
        outsideListReadsDefault(listIndex(Ftp, "Protocol", "Protocol", &S::Protocol, std::size(ProtocolNames)))),
    omittedAtDefault(text(Ftp, "TrustedHostKey", "TrustedHostKey", &S::TrustedHostKey)),
    omittedAtDefault(text(Ftp, "PrivateKeyFile", "PrivateKeyFile", &S::PrivateKeyFile)),
    omittedAtDefault(password(Ftp, "PrivateKeyPassphrase", "PrivateKeyPassphrase", &S::PrivateKeyPassphrase,
                              &S::PrivateKeyPassphraseUndecryptable)),
    omittedAtDefault(
        integer(Ftp, "Connections", "Connections", &S::FTPConnections, 1, S::MinFtpConnections, S::MaxFtpConnections)),
};

// The field argument says which of a row's member pointers to compare, so one search serves flags,
// integers and texts. The member passed must not be null, because rows of other kinds hold null in
// that field and would match it.
template <typename T> const SettingRow& rowOf(T ProjectSettings::*member, SettingMember<T> SettingRow::*field)
{
    for (const SettingRow& row : Rows) {
        if ((row.*field).setting == member) {
            return row;
        }
    }
    // Ends the program, which is why no return follows. A new member that is looked up through
    // settingOf needs its row first.
    qFatal("A member of ProjectSettings has no row in the settings table");
}

// What a save does with the mark beside a stored password.
enum class PasswordMark
{
    // The mark is computed anew from the stored bytes, which also adds one to an older file that
    // had none.
    Write,
    // Used for an empty password, which leaves nothing for a mark to describe.
    Remove,
    KeepAsFound
};

// The stored form of a password, and what becomes of its mark. A protected value already in the file
// that holds the same password is kept: protecting again would give new bytes every time and rewrite an
// unchanged project.
bool storedPassword(const IniDocument& ini, const SettingRow& row, const Project& project, QByteArray* stored,
                    PasswordMark* mark, QString* error)
{
    const QString& password = row.text.in(project);
    const QByteArray existing = ini.value(row.section, row.key);
    *mark = password.isEmpty() ? PasswordMark::Remove : PasswordMark::Write;
    // Existing bytes equal to the password itself are plain text, or protected text that did not
    // decrypt, so they are not kept by this branch. Otherwise, if the file holds X and X decrypts
    // to the current password, X stays; after a new password is typed the two differ and the value
    // is protected afresh.
    if (!password.isEmpty() && existing != CodePage::encode(password) && unprotectPassword(existing) == password) {
        *stored = existing;
        return true;
    }
    // A password protected for another account, not typed again: kept byte for byte, not protected
    // twice, and its mark (or the lack of one, in an older file) left as the file had it.
    if (!password.isEmpty() && password == row.undecryptable.in(project) && existing == CodePage::encode(password)) {
        *stored = existing;
        *mark = PasswordMark::KeepAsFound;
        return true;
    }
    // An empty password skips both branches above and arrives here too, with its mark already set
    // to Remove.
    return protectPassword(password, stored, error);
}

} // namespace

int SettingRow::bounded(int stored) const
{
    switch (kind) {
    case SettingKind::Integer:
        // For NrArticles, limited to 1..10000, a stored 0 becomes 1 and 20000 becomes 10000.
        return qBound(minimum, stored, maximum);
    case SettingKind::ListIndex:
        // With four upload frequencies, a stored 7 reads as -1, and so does a -1 saved when no
        // item was chosen. Encryption and Protocol fall back to their row default instead, so a
        // stored 9 reads as 0 there.
        return (stored < minimum || stored > maximum) ? (outsideReadsDefault ? defaultInteger : -1) : stored;
    default:
        return stored;
    }
}

std::span<const SettingRow> settingRows()
{
    return Rows;
}

// The first match is enough because keys do not repeat between the two sections.
const SettingRow* settingByKey(QByteArrayView key)
{
    for (const SettingRow& row : Rows) {
        if (TextHelpers::equalsCaseBlind(row.key, key)) {
            return &row;
        }
    }
    return nullptr;
}

// Unlike the lookup by key, this one is case-sensitive. Name and key can differ: the row named
// FTPHostname has the key Hostname.
const SettingRow* settingByName(QByteArrayView name)
{
    for (const SettingRow& row : Rows) {
        if (QByteArrayView(row.name) == name) {
            return &row;
        }
    }
    return nullptr;
}

const SettingRow& settingOf(bool ProjectSettings::*member)
{
    return rowOf(member, &SettingRow::flag);
}

// Serves both plain integers and list indexes, which share the integer field.
const SettingRow& settingOf(int ProjectSettings::*member)
{
    return rowOf(member, &SettingRow::integer);
}

// Finds text and password rows by the member that holds the value. The Undecryptable members sit
// in another field of their rows, so passing one of them ends in the fatal error of rowOf.
const SettingRow& settingOf(QString ProjectSettings::*member)
{
    return rowOf(member, &SettingRow::text);
}

// The number comes back unbounded, so comparing it with bounded() shows whether the file held a
// value out of range.
int storedInteger(const IniDocument& ini, const SettingRow& row)
{
    return ini.integer(row.section, row.key, row.defaultInteger);
}

void readSetting(const IniDocument& ini, const SettingRow& row, Project& project)
{
    switch (row.kind) {
    case SettingKind::Flag:
        row.flag.in(project) = storedInteger(ini, row) != 0;
        return;
    case SettingKind::Integer:
    case SettingKind::ListIndex:
        row.integer.in(project) = row.bounded(storedInteger(ini, row));
        return;
    case SettingKind::Text:
        // A missing key and an empty value are different: without a Port key the port reads "21",
        // while a Port key with nothing after it reads as empty.
        row.text.in(project) =
            ini.hasKey(row.section, row.key) ? CodePage::decode(ini.value(row.section, row.key)) : row.defaultString();
        return;
    case SettingKind::Password: {
        const QByteArray stored = ini.value(row.section, row.key);
        row.text.in(project) = unprotectPassword(stored);
        const bool unreadable = passwordUnreadableHere(stored, ini.value(row.section, passwordMarkKey(row)));
        // Cleared when the password is readable, so that loading into a project already in use
        // does not leave the text of an earlier file behind.
        row.undecryptable.in(project) = unreadable ? row.text.in(project) : QString();
        return;
    }
    case SettingKind::Count:
        return;
    }
}

// Members whose rows belong to the other section keep their values, so a full load needs a call
// for each section.
void readSettings(const IniDocument& ini, QByteArrayView section, Project& project)
{
    for (const SettingRow& row : Rows) {
        if (row.section == section) {
            readSetting(ini, row, project);
        }
    }
}

namespace {

// Compares with the row's default, which is what a missing key reads as, and not with a new
// project's value. Connections shows why: a new project has 4 but the row says 1, so the 4 is
// written; leaving it out would load as 1.
bool holdsDefault(const SettingRow& row, const Project& project)
{
    switch (row.kind) {
    case SettingKind::Flag:
        return int(row.flag.in(project)) == row.defaultInteger;
    case SettingKind::Integer:
    case SettingKind::ListIndex:
        return row.integer.in(project) == row.defaultInteger;
    case SettingKind::Text:
    case SettingKind::Password:
        // QString treats null and empty as equal, so a text that was typed and then cleared also
        // counts as an empty default.
        return row.text.in(project) == row.defaultString();
    case SettingKind::Count:
        return row.count(project) == 0;
    }
    return false;
}

} // namespace

bool writeSetting(IniDocument& ini, const SettingRow& row, const Project& project, QString* error)
{
    // The key must be absent as well: when Connections goes from a stored 4 back to 1, the 1 has
    // to be written, or the old 4 would be read again.
    if (row.omittedAtDefault && !ini.hasKey(row.section, row.key) && holdsDefault(row, project)) {
        return true;
    }
    switch (row.kind) {
    case SettingKind::Flag:
        ini.setFlag(row.section, row.key, row.flag.in(project));
        return true;
    case SettingKind::Integer:
    case SettingKind::ListIndex:
        // Written without bounds, so a list with no chosen item is stored as -1; the range is
        // applied on reading.
        ini.setInteger(row.section, row.key, row.integer.in(project));
        return true;
    case SettingKind::Text:
        ini.setValue(row.section, row.key, CodePage::encode(row.text.in(project)));
        return true;
    case SettingKind::Password: {
        QByteArray stored;
        PasswordMark mark = PasswordMark::Write;
        // Checked before the document is touched, so on failure the old password and its mark both
        // remain.
        if (!storedPassword(ini, row, project, &stored, &mark, error)) {
            return false;
        }
        ini.setValue(row.section, row.key, stored);
        if (mark == PasswordMark::Write) {
            // The mark must be made from the same bytes that were just stored, since reading
            // checks the two together.
            ini.setValue(row.section, passwordMarkKey(row), protectedValueMark(stored));
        } else if (mark == PasswordMark::Remove) {
            ini.removeKey(row.section, passwordMarkKey(row));
        }
        return true;
    }
    case SettingKind::Count:
        // Taken from the list itself at the time of saving, so the number follows the list and is
        // not a value to edit.
        ini.setInteger(row.section, row.key, row.count(project));
        return true;
    }
    return true;
}

// Stops at the first failure. Rows before it have already changed the document, which then mixes
// new and old values and should not be saved as the project.
bool writeSettings(IniDocument& ini, QByteArrayView section, const Project& project, QString* error)
{
    for (const SettingRow& row : Rows) {
        if (row.section == section && !writeSetting(ini, row, project, error)) {
            return false;
        }
    }
    return true;
}

QString settingText(const SettingRow& row, const Project& project)
{
    switch (row.kind) {
    case SettingKind::Flag:
        return row.flag.in(project) ? QStringLiteral("1") : QStringLiteral("0");
    case SettingKind::Integer:
    case SettingKind::ListIndex:
        return QString::number(row.integer.in(project));
    case SettingKind::Text:
    case SettingKind::Password:
        // A password comes out readable here, not in its protected form, so callers that show or
        // log the text must allow for that.
        return row.text.in(project);
    case SettingKind::Count:
        return QString::number(row.count(project));
    }
    return {};
}

std::span<const char* const> settingItemNames(const SettingRow& row)
{
    // A list index kept in the continuation state would have a null setting pointer, and the
    // search below has nothing to match it with.
    if (row.kind != SettingKind::ListIndex || !row.integer.setting) {
        return {};
    }
    // A new drop-down list adds its member and texts here.
    struct Items
    {
        int ProjectSettings::*member;
        std::span<const char* const> names;
    };
    static const Items lists[] = {
        {&S::FTPProxyType, ProxyTypeNames},
        {&S::comboUploadFrequency, UploadFrequencyNames},
        {&S::FTPEncryption, EncryptionNames},
        {&S::Protocol, ProtocolNames},
    };
    for (const Items& list : lists) {
        // The length check keeps texts and valid indexes in step: two protocol names match a
        // maximum of 1. If a row were built with a different item count, the result would be empty
        // rather than names that do not fit its indexes.
        if (list.member == row.integer.setting && int(list.names.size()) == row.maximum + 1) {
            return list.names;
        }
    }
    return {};
}
