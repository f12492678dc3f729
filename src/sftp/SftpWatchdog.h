#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// libssh waits without limit for an SFTP answer on a blocking session. The watchdog gives every wait a
// limit: armed before a call with the socket and a time, it shuts the socket down when the time passes
// first, so the waiting call fails at once and the session counts as lost (timedOut() says why).
class SftpWatchdog
{
public:
    SftpWatchdog();
    ~SftpWatchdog();
    SftpWatchdog(const SftpWatchdog&) = delete;
    SftpWatchdog& operator=(const SftpWatchdog&) = delete;

    // limitMs 0 or less: no limit. Clears timedOut().
    void arm(std::intptr_t socket, int limitMs);
    void disarm();
    bool timedOut() const;

private:
    void watch();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::intptr_t m_socket = -1;
    std::chrono::steady_clock::time_point m_deadline;
    std::chrono::steady_clock::time_point m_waitingUntil; // the deadline the thread sleeps for
    bool m_armed = false;
    bool m_timedOut = false;
    bool m_ending = false;
    bool m_idle = false; // the thread waits for no deadline
    std::thread m_thread;
};

// The platform's shutdown of both directions of a socket (SftpSocket_unix/_win.cpp).
void ShutDownSocket(std::intptr_t socket);
