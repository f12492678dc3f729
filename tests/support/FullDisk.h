#pragma once

// A small file system of its own that a test can fill to the last byte: a tmpfs mounted on a temporary
// folder, unmounted again when the object goes. Mounting needs the right to mount (root, as on the CI
// machine); without it ready() is false, whyNot() says why, and the test skips.

#include <QString>
#include <QTemporaryDir>

class FullDisk
{
public:
    explicit FullDisk(int sizeKiB = 256);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool ready() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    QString path() const { return m_dir.path(); }

    // Fills the free space with a file of its own, leaving leaveFreeKiB free (tmpfs hands out whole
    // pages of 4 KiB: one page free takes one small new file); makeRoom() removes the file again.
    bool fill(int leaveFreeKiB = 0);
    void makeRoom();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_whyNot;
};
