#pragma once

#include <QString>

#include <optional>

// The names this program gives files of its own in a server folder, beside the page they stand for:
//   NAME.<8 hexadecimal digits>.quorvel-part  a page on its way up, renamed onto NAME once it is whole
//   NAME.<8 hexadecimal digits>.quorvel-old   the old page moved aside while a server that will not
//                                             rename onto an existing file takes the new one
// The random part makes every name its own: two uploads into one folder never take each other's file,
// and a file of that form is one this program made. Earlier versions used NAME.quorvel-part.

// The suffix of a page on its way up; no visitor asks for such a file.
QString PartSuffix();
// The suffix of an old page moved aside.
QString AsideSuffix();

// A random part: 8 lowercase hexadecimal digits.
QString NewRandomPart();
// The name a page goes up under in the upload whose random part is given: the same page in the same
// upload takes the same name, so a try after a broken transfer replaces what the broken one left.
QString TemporaryNameFor(const QString& name, const QString& randomPart);
// A fresh name for the old page moved aside.
QString AsideNameFor(const QString& name);

// A name of this program's own form, and the page it stands for.
struct OwnTemporaryName
{
    QString page;
    bool aside = false; // an old page moved aside, not a page on its way up
};
std::optional<OwnTemporaryName> ParseOwnTemporaryName(const QString& fileName);

// The page an earlier version's temporary name (NAME.quorvel-part, no random part) stood for; nothing for
// any other name.
std::optional<QString> PageOfEarlierTemporaryName(const QString& fileName);
