#pragma once

#include "Disk.h"

// The files of this machine (see Disk.h): whole-file reads and writes through FastFileIo, with
// QFile where a path needs Qt's own handling (an empty name, a resource) or the platform has no fast
// form; atomic writes through SafeSave; listings through QDirIterator. Holds no state of its own, so
// any number of threads may use it at once.
class RealDisk final : public Disk
{
public:
    using Disk::read;
    bool read(const QString& path, QByteArray* bytes, QString* cause, qint64 maxBytes) override;
    bool holds(const QString& path, const QByteArray& bytes) override;
    bool write(const QString& path, const QByteArray& bytes, Write how, QString* cause) override;
    bool list(const QString& folder, QStringList* names) override;
    bool makeFolder(const QString& path) override;
    QString canonicalPath(const QString& path) override;
    qint64 nowMs() override;
    // RealDisk_unix.cpp / _win.cpp:
    FileLook look(const QString& path, Links links = Links::Own) override;
    bool trustsFileTimes(const QString& folder) override;
};
