/*
 * Picks the process-wide disk through one atomic pointer, null meaning the real disk; nested
 * ScopedDisk objects must end in reverse order, each restoring the pointer it found.
 */
#include "Disk.h"

#include "RealDisk.h"

#include <atomic>

namespace {

std::atomic<Disk*> currentDisk{nullptr};

} // namespace

Disk& Disk::real()
{
    static RealDisk disk;
    return disk;
}

Disk& Disk::current()
{
    Disk* disk = currentDisk.load(std::memory_order_acquire);
    return disk ? *disk : real();
}

ScopedDisk::ScopedDisk(Disk& disk) : m_before(currentDisk.exchange(&disk, std::memory_order_acq_rel)) {}

ScopedDisk::~ScopedDisk()
{
    currentDisk.store(m_before, std::memory_order_release);
}

QString Disk::tooLargeCause(qint64 maxBytes)
{
    // Whole megabytes, rounded down: a limit of 1572864 bytes reads as 1 MB.
    return QStringLiteral("is larger than %1 MB, the most this program reads of such a file")
        .arg(maxBytes / (1024 * 1024));
}
