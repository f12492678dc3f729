#include "FileStamp.h"

#include <QFileInfo>

// Qt gives the last write time as the metadata change time here, and programs can set that back: no
// stamp, so pages are always read and compared.
LocalFileState LookAtLocalFile(const QString& path, qint64)
{
    const QFileInfo file(path);
    LocalFileState state;
    state.isFile = file.isFile();
    state.size = state.isFile ? file.size() : -1;
    return state;
}

LocalFileLooker::~LocalFileLooker() = default;

LocalFileState LocalFileLooker::lookAt(const QString& path)
{
    return LookAtLocalFile(path, m_settleMs);
}
