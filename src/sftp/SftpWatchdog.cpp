#include "SftpWatchdog.h"

SftpWatchdog::SftpWatchdog() = default;

SftpWatchdog::~SftpWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void SftpWatchdog::arm(std::intptr_t socket, int limitMs)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_timedOut = false;
        m_armed = limitMs > 0 && socket >= 0;
        m_socket = socket;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        if (m_armed && !m_thread.joinable()) {
            // Started at the first wait, so a client that never connects costs no thread.
            m_thread = std::thread([this] { watch(); });
        }
        // A thread waiting for an earlier deadline wakes then and waits on for this later one: only a
        // thread waiting for no deadline, or a later one, needs waking (a wake per call would cost a
        // switch per request).
        wake = m_armed && (m_idle || m_deadline < m_waitingUntil);
    }
    if (wake) {
        m_changed.notify_all();
    }
}

void SftpWatchdog::disarm()
{
    std::lock_guard lock(m_mutex);
    m_armed = false;
}

bool SftpWatchdog::timedOut() const
{
    std::lock_guard lock(m_mutex);
    return m_timedOut;
}

void SftpWatchdog::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_ending) {
        if (!m_armed) {
            m_idle = true;
            m_changed.wait(lock);
            m_idle = false;
            continue;
        }
        m_waitingUntil = m_deadline;
        if (m_changed.wait_until(lock, m_waitingUntil) == std::cv_status::timeout && m_armed &&
            std::chrono::steady_clock::now() >= m_deadline) {
            // The call still waits: ending the socket makes it return, and the session is over.
            ShutDownSocket(m_socket);
            m_timedOut = true;
            m_armed = false;
        }
    }
}
