#include "FileStamp.h"

#include <QDateTime>

QByteArray SettledFileStamp(const QFileInfo& file, qint64 settleMs)
{
    const QDateTime modified = file.lastModified();
    const QDateTime changed = file.metadataChangeTime(); // st_ctime: set by every write, chmod, utime
    if (!modified.isValid() || !changed.isValid()) {
        return {};
    }
    const qint64 latest = qMax(modified.toMSecsSinceEpoch(), changed.toMSecsSinceEpoch());
    if (QDateTime::currentMSecsSinceEpoch() - latest < settleMs) {
        return {};
    }
    return QByteArray::number(modified.toMSecsSinceEpoch()) + ':' + QByteArray::number(changed.toMSecsSinceEpoch());
}
