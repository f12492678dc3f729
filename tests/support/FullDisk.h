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

    // Fills every free byte with a file of its own; makeRoom() removes it again.
    bool fill();
    void makeRoom();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_whyNot;
};
