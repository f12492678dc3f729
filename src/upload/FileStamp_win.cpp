#include "FileStamp.h"

// Qt gives the last write time as the metadata change time here, and programs can set that back: no
// stamp, so pages are always read and compared.
QByteArray SettledFileStamp(const QFileInfo&, qint64)
{
    return {};
}
