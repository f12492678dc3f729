#include "RealDisk.h"

#include <QDateTime>
#include <QFileInfo>

// Windows gives no inode and lets programs set every time a file keeps: a look tells the kind and the
// size, and the times as Qt reads them, but no file system here is trusted (trustsFileTimes), so no
// look ever stands for a file's content.
FileLook RealDisk::look(const QString& path, Links links)
{
    FileLook look;
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink())) {
        return look;
    }
    if (links == Links::Own && info.isSymLink()) {
        look.kind = FileLook::Kind::Link;
    } else if (info.isFile()) {
        look.kind = FileLook::Kind::File;
    } else if (info.isDir()) {
        look.kind = FileLook::Kind::Folder;
    } else if (info.exists()) {
        look.kind = FileLook::Kind::Other;
    } else {
        return look; // a link that leads nowhere, followed
    }
    look.size = info.size();
    look.links = 1;
    look.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    look.changedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    return look;
}

bool RealDisk::trustsFileTimes(const QString&)
{
    return false;
}
