#pragma once

#include <functional>
#include <thread>

// The one way work below the window runs on a thread of its own: a function started on a new thread
// and joined when the object goes (or at join()). Where the system gives no thread, start() says so and
// the caller does the work itself, on its own thread. Keeping every such thread behind this one class
// keeps them few, visible, and run by the ThreadSanitizer tests (scripts/run-thread-sanitized-tests.sh).
class BackgroundThread
{
public:
    BackgroundThread() = default;
    ~BackgroundThread() { join(); }
    BackgroundThread(const BackgroundThread&) = delete;
    BackgroundThread& operator=(const BackgroundThread&) = delete;

    // Runs work on a new thread; false when no thread could be had (nothing runs then). Once only.
    [[nodiscard]] bool start(std::function<void()> work);
    // Waits until the work has ended; at once when it was never started.
    void join();

private:
    std::thread m_thread;
};
