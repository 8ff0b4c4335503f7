#pragma once
// The pyramid fuser's threads, one per colour channel. They live as long as
// their owner and run one task each per round: OpenCV keeps some memory for
// every thread that has used its parallel loops, never given back, so
// threads made anew for every frame would make a long series grow.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fylmora {

class ChannelThreads {
  public:
    static constexpr int kMaxThreads = 3;

    ChannelThreads() = default;
    // Stops and joins every thread.
    ~ChannelThreads();
    ChannelThreads(const ChannelThreads&) = delete;
    ChannelThreads& operator=(const ChannelThreads&) = delete;

    // Runs tasks[c] on thread c, for c below `count` (at most kMaxThreads),
    // all at once, and returns when every one has finished; then raises the
    // first task's error, if any. Threads start on first use. Called by one
    // thread at a time.
    void run(const std::function<void()>* tasks, int count);

  private:
    void loop(int index, uint64_t seenRound);

    std::mutex m_mutex;
    std::condition_variable m_start;
    std::condition_variable m_done;
    std::vector<std::thread> m_threads;
    const std::function<void()>* m_tasks = nullptr;  // the round's, while it runs
    std::exception_ptr m_errors[kMaxThreads];
    int m_count = 0;
    int m_pending = 0;
    uint64_t m_round = 0;
    bool m_stop = false;
};

}  // namespace fylmora
