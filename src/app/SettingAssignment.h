#pragma once

#include "Project.h"
#include "SettingsTable.h"

#include <QList>
#include <QString>
#include <QStringList>

// One "Name=Value" of `quorvel set` and `quorvel new`, checked as the window checks what it takes.
// Names are the ones `quorvel show` prints or the project file's keys, a..z compared case-blind.
struct SettingAssignment
{
    const SettingRow* row = nullptr;
    bool inverted = false;      // radioUnderscore: the other choice of radioDash
    bool readsPassword = false; // a password named without a value: read from the terminal or stdin
    bool flag = false;          // Flag
    int integer = 0;            // Integer, ListIndex
    QString text;               // Text, Password
    QString given;              // the argument as typed, for messages
    QString warning;            // taken, but worth saying (a file that is not there yet)
    // FilesToUpdate=PAGE|PAGE...: the pages whose LATEST block a scheduled run refreshes, which is a
    // list of the project rather than a row of the settings table (row stays nullptr).
    bool pagesToUpdate = false;
    QStringList pages;
};

// The name under which `show` lists, and `set` takes, the pages whose LATEST block is refreshed.
inline constexpr char PagesToUpdateName[] = "FilesToUpdate";

// Every name `set` takes, in the order of the settings table (for messages and completion).
QStringList settableNames();

// The row a command-line name stands for (its show name or its key), or nullptr.
const SettingRow* settingForName(const QString& name, bool* inverted = nullptr);

// Whether the argument is meant as a setting: "Name=..." or a password's bare name, where Name is a
// setting's name or key.
bool looksLikeAssignment(const QString& argument);

// Parses and checks one argument. False with a message that names the argument and says what is
// allowed (an unknown name lists the names; a bad value lists the values).
[[nodiscard]] bool parseAssignment(const QString& argument, SettingAssignment* assignment, QString* error);

// Parses every argument; false with one message line per refused argument.
[[nodiscard]] bool parseAssignments(const QStringList& arguments, QList<SettingAssignment>* assignments,
                                    QString* errors);
// Reads the passwords named without a value, in their order (see PasswordPrompt.h). False with a message
// when the input ends first.
[[nodiscard]] bool readAssignedPasswords(QList<SettingAssignment>& assignments, QString* error);

// Sets the value, with the window's rule for a choice of two (chkUseADPN and chkUseHD).
void applyAssignment(const SettingAssignment& assignment, Project& project);

// "Name=value" as `quorvel show` prints it (a password as "(set)" or empty).
QString describeSetting(const SettingRow& row, const Project& project);
