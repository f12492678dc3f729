#pragma once

// A run of consecutive loopback ports that no other test process hands out while this object holds
// it: for servers that read their port numbers from a configuration file (the control port and the
// ranges for passive and active data connections), so they cannot bind port 0 and report it.
//
// Blocks lie outside the kernel's range of ephemeral ports, so outgoing connections never take one,
// and every port of a block was free when it was claimed. The claim is an abstract Unix socket
// named after the block: other test processes see it, it leaves no file behind, and it vanishes with
// the process even when the process is killed. Tests running at once (ctest -j) therefore never share
// a block; a clash with a program outside the tests is met by claiming another block and retrying.

#include <QtGlobal>

class PortBlock
{
public:
    static constexpr int Size = 128;

    PortBlock() = default;
    ~PortBlock();
    PortBlock(const PortBlock&) = delete;
    PortBlock& operator=(const PortBlock&) = delete;

    // Releases the block held, if any, and claims another one; false when every block is taken.
    bool claim();
    void release();
    // Port number index (0 to Size - 1) of the block held.
    quint16 port(int index) const { return quint16(m_first + index); }
    // Whether a server could listen on 127.0.0.1:port now (after a server failed to start: was its port
    // taken meanwhile?).
    static bool isFree(quint16 port);

private:
    int m_claim = -1; // the socket whose abstract name marks the block as taken
    int m_first = 0;
};
