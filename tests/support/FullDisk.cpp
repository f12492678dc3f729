/*
 * Mounts a small tmpfs with the mount tool, then uses one filler file to take up its free space.
 * The filler is cut back to leave room, or deleted to give the space back.
 */
#include "FullDisk.h"

#include <QFile>
#include <QProcess>

namespace {

const QString FillerName = QStringLiteral("/.filler");

bool runTool(const QString& program, const QStringList& arguments, QString* why)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *why = program + QStringLiteral(" failed: ") +
               QString::fromLocal8Bit(process.readAllStandardError()).trimmed() + process.errorString();
        return false;
    }
    return true;
}

} // namespace

FullDisk::FullDisk(int sizeKiB)
{
    if (!m_dir.isValid()) {
        m_whyNot = QStringLiteral("no temporary folder");
        return;
    }
    m_mounted = runTool(QStringLiteral("mount"),
                        {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                         QStringLiteral("size=%1k").arg(sizeKiB), QStringLiteral("tmpfs"), m_dir.path()},
                        &m_whyNot);
}

FullDisk::~FullDisk()
{
    if (m_mounted) {
        QString ignored;
        runTool(QStringLiteral("umount"), {m_dir.path()}, &ignored);
    }
}

// Call only when ready() is true: without the mount, m_dir is a plain folder and the loop would
// fill the disk under it.
bool FullDisk::fill(int leaveFreeKiB)
{
    QFile filler(m_dir.path() + FillerName);
    // Unbuffered, so a write that finds no space fails here and not later in a flush.
    if (!filler.open(QIODevice::Append | QIODevice::Unbuffered)) {
        return false;
    }
    // Smaller and smaller pieces, down to one byte, so that no byte stays free.
    for (qsizetype piece = 64 * 1024; piece >= 1; piece /= 2) {
        const QByteArray bytes(piece, 'f');
        while (filler.write(bytes) == piece) {
        }
    }
    // A 256 KiB filler with leaveFreeKiB 4 is cut to 252 KiB; asking for more than the filler
    // holds empties it.
    return filler.resize(qMax<qint64>(0, filler.size() - qint64(leaveFreeKiB) * 1024));
}

void FullDisk::makeRoom()
{
    QFile::remove(m_dir.path() + FillerName);
}
