#include "SafeSaveFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <io.h>
#include <windows.h>

namespace SafeSaveFiles {

// QFile opens without FILE_SHARE_DELETE: nobody can remove a temporary file while a save holds it
// open, and a killed save's handle is closed by the system.
bool markInUse(QFile& file)
{
    (void)file;
    return true;
}

QStringList namesStartingWith(const QString& folder, const QString& prefix)
{
    QStringList names;
    QDirIterator entries(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        if (entries.fileName().startsWith(prefix)) {
            names.append(entries.fileName());
        }
    }
    return names;
}

void removeIfUnused(const QString& path)
{
    (void)QFile::remove(path);
}

bool keepPermissions(QFile& file, const QString& existingPath, QString* cause)
{
    // Qt maps a file's permissions onto its read-only attribute here; a file system without
    // attributes has nothing to keep.
    if (!file.setPermissions(QFileInfo(existingPath).permissions()) && QFileInfo::exists(existingPath)) {
        *cause = file.errorString();
        return false;
    }
    return true;
}

bool syncToDisk(QFile& file, QString* cause)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    if (handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle)) {
        return true;
    }
    *cause = qt_error_string(int(GetLastError()));
    return false;
}

// A file opened without FILE_SHARE_DELETE cannot be renamed either, so the handle is closed first:
// between the close and the rename, another save of the same file may remove this one's finished
// temporary file as a leftover, and this save then fails with the old file unchanged.
bool replaceAndClose(QFile& file, const QString& to, QString* cause)
{
    file.close();
    if (file.error() != QFileDevice::NoError) {
        *cause = file.errorString();
        return false;
    }
    const QString nativeFrom = QDir::toNativeSeparators(file.fileName());
    const QString nativeTo = QDir::toNativeSeparators(to);
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(nativeFrom.utf16()),
                    reinterpret_cast<const wchar_t*>(nativeTo.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    *cause = qt_error_string(int(GetLastError()));
    return false;
}

} // namespace SafeSaveFiles
