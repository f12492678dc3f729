#pragma once

#include "Project.h"

#include <QByteArrayView>
#include <QString>

#include <climits>
#include <span>

class IniDocument;

// Every value the project file keeps in its ProjectSpecific and FTPSpecific sections, named once: its
// section, its key, the member that holds it and how it is written and read. Saving, loading,
// `quorvel show` and a scheduled turn's FTP settings all go through these rows, so a new setting is one
// row in SettingsTable.cpp.

inline constexpr QByteArrayView ProjectSpecificSection = "ProjectSpecific";
inline constexpr QByteArrayView FtpSpecificSection = "FTPSpecific";

// Keys of ProjectSpecificSection that hold the sizes of the lists kept in the LATEST and Headlines
// sections.
inline constexpr QByteArrayView FreshCountKey = "FRESH_Count";
inline constexpr QByteArrayView HeadlineCountKey = "Headlines";

enum class SettingKind
{
    Flag,      // bool: written 1 or 0, read true for any non-zero integer
    Integer,   // int: read within [minimum, maximum]
    ListIndex, // int: an item of a drop-down list of maximum + 1 items; read as -1 (no item) outside it
    Text,      // QString: written in the code page
    Password,  // QString: written protected, read plain (see PasswordProtection.h)
    Count,     // the size of a list kept in another section: written from the list, read by its reader
};

// What a Text row's value stands for, so that a value typed on the command line is checked before it
// is stored rather than at the next build.
enum class TextForm
{
    Any,
    File,       // a local file (a folder is refused; one that is not there yet is taken with a warning)
    Folder,     // a local folder (a file is refused)
    Port,       // a TCP port, 1 to 65535, or empty or 0 for the default
    WebAddress, // empty, or http:// or https:// and a host
};

// The member that holds a row's value: one of the project's settings or of its continuation state.
template <typename T> struct SettingMember
{
    T ProjectSettings::*setting = nullptr;
    T ContinuationState::*continuation = nullptr;

    constexpr SettingMember() = default;
    constexpr SettingMember(T ProjectSettings::*member) : setting(member) {}
    constexpr SettingMember(T ContinuationState::*member) : continuation(member) {}

    T& in(Project& project) const { return setting ? project.settings.*setting : project.continuation.*continuation; }
    const T& in(const Project& project) const
    {
        return setting ? project.settings.*setting : project.continuation.*continuation;
    }
};

struct SettingRow
{
    QByteArrayView section;
    QByteArrayView key; // as the file spells it; keys are unique across sections
    const char* name;   // the member's name, under which `quorvel show` lists the value (Count: the key)
    SettingKind kind;
    SettingMember<bool> flag = {};    // Flag
    SettingMember<int> integer = {};  // Integer, ListIndex
    SettingMember<QString> text = {}; // Text, Password
    // Password: set when reading to the stored text of a password written protected that does not
    // decrypt for this user (see passwordUnreadableHere), else emptied.
    SettingMember<QString> undecryptable = {};
    int (*count)(const Project&) = nullptr; // Count
    TextForm form = TextForm::Any;          // Text
    // Read when the key is missing or (Flag, Integer, ListIndex) holds no integer. These are a new
    // project's values, except that a file without FileExtension reads no extension.
    int defaultInteger = 0;
    const char* defaultText = "";
    int minimum = INT_MIN;
    int maximum = INT_MAX;
    // For settings added after the first files were written: while the member holds the row's default
    // and the file lacks the key, the key is not added, so a project that does not use the setting keeps
    // the bytes older versions wrote (and read the same way: a missing key reads as the default).
    bool omittedAtDefault = false;
    // ListIndex: a number outside the list reads as the default instead of -1 (no item).
    bool outsideReadsDefault = false;

    // The value an integer read from the file stands for: Integer clamped into its range, ListIndex -1
    // outside its list (or the default, see outsideReadsDefault); other kinds as they are.
    int bounded(int stored) const;
    // An empty default is a null string, as a value that was never set: the FTP client sends "USER"
    // without an argument for a null user name and "USER " for an empty one.
    QString defaultString() const { return *defaultText ? QString::fromLatin1(defaultText) : QString(); }
};

// The rows in the order the file lists their keys; a new key goes at the end of its section's rows.
std::span<const SettingRow> settingRows();

// The row with this key, a..z compared case-blind as the file compares them; nullptr when none.
const SettingRow* settingByKey(QByteArrayView key);
// The row listed under this member name; nullptr when none.
const SettingRow* settingByName(QByteArrayView name);
// The row of a member of ProjectSettings; every member has one.
const SettingRow& settingOf(bool ProjectSettings::*member);
const SettingRow& settingOf(int ProjectSettings::*member);
const SettingRow& settingOf(QString ProjectSettings::*member);

// The row's key read as an integer, before bounded(); the default when missing or no integer.
int storedInteger(const IniDocument& ini, const SettingRow& row);

// Sets the row's member from the file (Count rows are left to the list's reader).
void readSetting(const IniDocument& ini, const SettingRow& row, Project& project);
// Reads every row of the section.
void readSettings(const IniDocument& ini, QByteArrayView section, Project& project);

// Writes the row's member into the file. False, with a message, only when a password cannot be
// protected. A protected password already in the file that holds the same password is kept, so an
// unchanged project writes unchanged bytes.
[[nodiscard]] bool writeSetting(IniDocument& ini, const SettingRow& row, const Project& project, QString* error);
// Writes every row of the section, in order (keys new to the section go to its end in that order).
[[nodiscard]] bool writeSettings(IniDocument& ini, QByteArrayView section, const Project& project, QString* error);

// A copy of the row that is written only once its member leaves the default (see omittedAtDefault).
constexpr SettingRow omittedAtDefault(SettingRow row)
{
    row.omittedAtDefault = true;
    return row;
}

// A copy of the list row whose values outside the list read as its default.
constexpr SettingRow outsideListReadsDefault(SettingRow row)
{
    row.outsideReadsDefault = true;
    return row;
}

// The value as text: a flag 1 or 0, numbers in decimal, texts and passwords as they are.
QString settingText(const SettingRow& row, const Project& project);

// The item texts of a ListIndex row's drop-down list, by index ("Weekly" is item 2 of the upload
// frequency), so that the command line can take either; empty for other rows and for a list whose
// texts are not named here.
std::span<const char* const> settingItemNames(const SettingRow& row);
