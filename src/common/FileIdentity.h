#pragma once

#include "Disk.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Who a file is and which of its versions, from one look through the disk (Disk::look, an lstat) and
// without reading it: its device, inode, size, and modification and status-change times to the
// nanosecond, as bytes to compare (their layout is this machine's and may change with the program).
// Every write sets the status-change time and no program can set it back on the file systems that
// Disk::trustsFileTimes() names, so a file whose identity is the same at two moments was not written
// in between, provided the first look came at least settleMs after its last change (a write within
// the same tick of a coarse file-system clock could otherwise leave every field as it was).
//
// This is the strict rule: the article page record takes article and page identities by it, and an
// upload record can keep one per page. For one local page, the caller asks trustsFileTimes() once for
// its folder and then, per page:
//
//     const IdentityRule rule{.nowMs = startMs, .trustedFolder = trustsFileTimes(folder)};
//     FileLook look;
//     const QByteArray identity = fileIdentity(pagePath, rule, &look);
//     // look.isFile(): a regular file, not a link; look.size: its size; identity: empty or the page's
//     // identity; identityText(identity): the short form to keep in a text record.
//
// startMs is Disk::current().nowMs() when the work began, so that a test on a disk with its own
// clock never waits.

enum class FileNames
{
    Any, // a file with several names (hard links) has an identity too
    One  // only a file of one name: under a second name it could be written unseen
};

struct IdentityRule
{
    static constexpr qint64 DefaultSettleMs = 2000;

    qint64 nowMs = 0; // the disk's clock (Disk::nowMs) when the work began
    qint64 settleMs = DefaultSettleMs;
    FileNames names = FileNames::Any;
    bool trustedFolder = false; // Disk::trustsFileTimes() of the file's folder, asked once per folder
};

// The identity a look gives under the rule. Empty when no promise can be given: the folder is not
// trusted, the look saw no regular file (nothing, a symbolic link: its target could be changed or
// swapped without a change to the link, a folder, a FIFO), the file changed less than settleMs before
// nowMs, or with FileNames::One it has a second name. Always empty on Windows, whose file systems are
// never trusted.
QByteArray fileIdentity(const FileLook& look, const IdentityRule& rule);

// One look at path through Disk::current() (no link followed) and the identity it gives. look, when
// given, receives what the look saw, identity or not.
QByteArray fileIdentity(const QString& path, const IdentityRule& rule, FileLook* look = nullptr);

// Disk::current().trustsFileTimes(folder).
bool trustsFileTimes(const QString& folder);

// An identity in 16 hexadecimal digits, for a text record that keeps one per file: the first 64 bits
// of its SHA-256. Two versions of a file give the same text by chance one time in 2^64. Empty for an
// empty identity.
QByteArray identityText(QByteArrayView identity);

// The identity of the program file this process runs (not of a file put in its place since it
// started), from the real disk; empty when it cannot be looked at, and on Windows.
QByteArray runningProgramIdentity();
