/*
 * Uses the thread's joinable() as its only state and turns a failed thread creation into a false
 * return.
 */
#include "BackgroundThread.h"

#include <system_error>

bool BackgroundThread::start(std::function<void()> work)
{
    // Assigning over a joinable thread would call std::terminate.
    if (m_thread.joinable()) {
        return false;
    }
    try {
        m_thread = std::thread(std::move(work));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void BackgroundThread::join()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}
