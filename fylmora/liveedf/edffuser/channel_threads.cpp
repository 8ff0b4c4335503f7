/*
 * Runs one round of tasks on long-lived threads and waits for its end. run publishes the tasks,
 * their count and a new round number under m_mutex and wakes the threads; loop runs the task of
 * its own index and counts m_pending down, the last one waking run. Errors come back through
 * m_errors, a slot per thread.
 */
#include "fylmora/liveedf/edffuser/channel_threads.h"

#include <stdexcept>

namespace fylmora {

ChannelThreads::~ChannelThreads() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so a thread between testing its condition and falling asleep cannot
        // miss the stop.
        m_stop = true;
    }
    m_start.notify_all();
    for (std::thread& t : m_threads) {
        if (t.joinable()) t.join();
    }
}

void ChannelThreads::run(const std::function<void()>* tasks, int count) {
    if (count <= 0) return;
    if (count > kMaxThreads) throw std::invalid_argument("ChannelThreads: too many tasks");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A new thread starts with the rounds so far seen: it waits for the next.
        while (static_cast<int>(m_threads.size()) < count) {
            m_threads.emplace_back(&ChannelThreads::loop, this, static_cast<int>(m_threads.size()),
                                   m_round);
        }
        m_tasks = tasks;
        m_count = count;
        m_pending = count;
        for (std::exception_ptr& e : m_errors) e = nullptr;
        ++m_round;
    }
    m_start.notify_all();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_pending == 0; });
    m_tasks = nullptr;
    // Looked at only once all tasks have ended, as they may use the caller's data until then.
    for (int c = 0; c < count; ++c) {
        if (m_errors[c]) std::rethrow_exception(m_errors[c]);
    }
}

void ChannelThreads::loop(int index, uint64_t seenRound) {
    for (;;) {
        const std::function<void()>* task = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_start.wait(lock, [&] { return m_stop || m_round != seenRound; });
            if (m_stop) return;
            seenRound = m_round;
            // In a round with fewer tasks than threads the surplus ones only note the round;
            // m_pending does not count them.
            if (index >= m_count) continue;
            task = &m_tasks[index];
        }
        std::exception_ptr error;
        try {
            (*task)();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_errors[index] = error;
        if (--m_pending == 0) m_done.notify_all();
    }
}

}  // namespace fylmora
