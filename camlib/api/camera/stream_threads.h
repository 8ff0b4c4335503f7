#pragma once
// The stream threads of one camera (grab, pipeline, callback, event): made by
// the start step, joined together by the stop step, in that order. Each
// thread records its own id on entry, so "am I a stream thread of this
// camera" is answered without reading a std::thread another thread writes.
#include <array>
#include <atomic>
#include <functional>
#include <thread>

namespace vandrel {

enum class StreamThread { kGrab = 0, kPipeline, kCallback, kEvent };
constexpr size_t kStreamThreadCount = 4;

// Starts `body` on a new thread in `slot`; false when no thread could be made.
using ThreadSpawner = bool (*)(std::thread& slot, std::function<void()> body);
bool SpawnStdThread(std::thread& slot, std::function<void()> body);

class StreamThreads {
  public:
    StreamThreads() = default;
    ~StreamThreads();  // joins whatever still runs
    StreamThreads(const StreamThreads&) = delete;
    StreamThreads& operator=(const StreamThreads&) = delete;

    // Runs `body` as the thread `kind`; false when the spawner failed.
    bool Start(StreamThread kind, ThreadSpawner spawner, std::function<void()> body);
    // Joins the thread `kind` if it exists; true when one was joined.
    bool Join(StreamThread kind);
    bool Runs(StreamThread kind) const;
    bool AnyRuns() const;
    // The calling thread is one of the running stream threads.
    bool IsCurrent() const;
    bool IsCurrentThread(StreamThread kind) const;
    // Changes the scheduling of the running thread `kind`; false when it
    // does not run or the system refused.
    bool SetScheduling(StreamThread kind, int policy, int priority);

  private:
    struct Slot {
        std::thread thread;
        std::atomic<std::thread::id> id{};
        std::atomic<bool> exists{false};
    };
    Slot& Of(StreamThread kind) { return slots_[static_cast<size_t>(kind)]; }
    const Slot& Of(StreamThread kind) const { return slots_[static_cast<size_t>(kind)]; }

    std::array<Slot, kStreamThreadCount> slots_;
};

}  // namespace vandrel
