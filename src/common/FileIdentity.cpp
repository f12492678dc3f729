#include "FileIdentity.h"

#include <QCoreApplication>
#include <QCryptographicHash>

namespace {

// Binary and of fixed size: it is made for every article and page of a build.
QByteArray identityBytesOf(const FileLook& look)
{
    const qint64 fields[] = {qint64(look.device), qint64(look.inode), look.size, look.modifiedNs, look.changedNs};
    return QByteArray(reinterpret_cast<const char*>(fields), sizeof fields);
}

} // namespace

QByteArray fileIdentity(const FileLook& look, const IdentityRule& rule)
{
    if (!rule.trustedFolder || !look.isFile() || (rule.names == FileNames::One && look.links != 1)) {
        return {};
    }
    const qint64 lastChangeMs = qMax(look.modifiedNs, look.changedNs) / 1000000;
    if (rule.nowMs - lastChangeMs < rule.settleMs) {
        return {};
    }
    return identityBytesOf(look);
}

QByteArray fileIdentity(const QString& path, const IdentityRule& rule, FileLook* look)
{
    const FileLook seen = Disk::current().look(path);
    if (look) {
        *look = seen;
    }
    return fileIdentity(seen, rule);
}

bool trustsFileTimes(const QString& folder)
{
    return Disk::current().trustsFileTimes(folder);
}

QByteArray identityText(QByteArrayView identity)
{
    if (identity.isEmpty()) {
        return {};
    }
    return QCryptographicHash::hash(identity, QCryptographicHash::Sha256).first(8).toHex();
}

QByteArray runningProgramIdentity()
{
    // /proc/self/exe leads to the file this process was started from, even when another file has
    // taken its name since (an upgrade while the window is open); the path Qt keeps would not. A look
    // without an inode (Windows) tells nothing.
    static const QByteArray identity = [] {
        FileLook look = Disk::real().look(QStringLiteral("/proc/self/exe"), Disk::Links::Followed);
        if (!look.isFile()) {
            const QString program = QCoreApplication::applicationFilePath();
            look = program.isEmpty() ? FileLook() : Disk::real().look(program, Disk::Links::Followed);
        }
        return look.isFile() && look.inode != 0 ? identityBytesOf(look) : QByteArray();
    }();
    return identity;
}
