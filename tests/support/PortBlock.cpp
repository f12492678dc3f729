#include "PortBlock.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

struct PortRegion
{
    int first;
    int end; // one past the last port
};

// The larger stretch of ports outside the kernel's ephemeral range (32768-60999 unless set otherwise),
// leaving the ports below 10240 to services.
PortRegion nonEphemeralRegion()
{
    int low = 32768;
    int high = 60999;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> numbers = range.readAll().simplified().split(' ');
        if (numbers.size() == 2) {
            low = numbers[0].toInt();
            high = numbers[1].toInt();
        }
    }
    const PortRegion below{10240, qMax(low, 10240)};
    const PortRegion above{qMin(high + 1, 65536), 65536};
    return below.end - below.first >= above.end - above.first ? below : above;
}

// Binds the block's abstract name; -1 when another process (or this one) holds it.
int claimBlockName(int first)
{
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return -1;
    }
    const QByteArray name = "quorvel-test-ports-" + QByteArray::number(first);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size())); // leading NUL: abstract
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

bool wholeBlockIsFree(int first)
{
    for (int port = first; port < first + PortBlock::Size; ++port) {
        if (!PortBlock::isFree(quint16(port))) {
            return false;
        }
    }
    return true;
}

} // namespace

bool PortBlock::isFree(quint16 port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return free;
}

PortBlock::~PortBlock()
{
    release();
}

void PortBlock::release()
{
    if (m_claim >= 0) {
        ::close(m_claim);
        m_claim = -1;
    }
    m_first = 0;
}

bool PortBlock::claim()
{
    // Each process starts its search at a block of its own, and each further claim at the next one,
    // so tests started together rarely even probe the same ports. The old block is kept until a new
    // one is held, so a retry after a clash never gets it back.
    static std::atomic<int> claims{0};
    const PortRegion region = nonEphemeralRegion();
    const int count = (region.end - region.first) / Size;
    const int start = int(::getpid()) + claims++;
    for (int i = 0; i < count; ++i) {
        const int first = region.first + ((start + i) % count) * Size;
        const int claimed = claimBlockName(first);
        if (claimed < 0) {
            continue;
        }
        if (!wholeBlockIsFree(first)) {
            ::close(claimed);
            continue;
        }
        release();
        m_claim = claimed;
        m_first = first;
        return true;
    }
    return false;
}
