#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// An action run on a thread of its own after a while, unless the object goes first: a fault a test
// makes (a frozen server, a dropped network) mends itself in the end even when the program under
// test blocks the test's own thread for good, so that a regression fails the test instead of
// hanging it.
class Fallback {
public:
    Fallback(std::chrono::milliseconds after, std::function<void()> action)
        : m_thread([this, after, action = std::move(action)] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_changed.wait_for(lock, after, [this] { return m_cancelled; }))
                  action();
          })
    {
    }
    ~Fallback()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_cancelled = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    Fallback(const Fallback&) = delete;
    Fallback& operator=(const Fallback&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_cancelled = false;
    std::thread m_thread;  // last: started once the rest is there
};
