#pragma once
// A settable clock: the tick count moves only when set or slept on; the
// performance counter moves a fixed step at every query. A test may hold the
// counter, so that a thread reading it stops there until released.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

#include "sim/win/fake_journal.h"
#include "win/clock.h"

namespace vandrel::winsim {

class FakeClock final : public win::Clock {
  public:
    explicit FakeClock(FakeJournal& journal) : journal_(journal) {}

    void SetTick(uint64_t ms) { tick_ = ms; }
    void SetFrequency(int64_t countsPerSecond) { frequency_ = countsPerSecond; }
    // Counts the counter moves per query.
    void SetCounterStep(int64_t counts) { step_ = counts; }
    // Sleep calls with this many milliseconds.
    uint64_t Sleeps(win::DWORD ms) const;
    uint64_t CounterQueries() const { return queries_.load(); }

    // While held, a counter query waits; WaitForHeldQuery tells when a
    // thread waits there.
    void HoldCounter();
    void ReleaseCounter();
    bool WaitForHeldQuery(uint32_t ms = 10000);

    win::DWORD TickCount() override { return static_cast<win::DWORD>(tick_.load()); }
    uint64_t TickCount64() override { return tick_.load(); }
    int64_t PerformanceCounter() override;
    int64_t PerformanceFrequency() override;
    void Sleep(win::DWORD ms) override;

  private:
    FakeJournal& journal_;
    std::atomic<uint64_t> tick_{0};
    std::atomic<int64_t> counter_{0};
    std::atomic<int64_t> step_{1000};
    std::atomic<int64_t> frequency_{10000000};
    std::atomic<uint64_t> queries_{0};
    mutable std::mutex mutex_;
    std::condition_variable cond_;
    std::map<win::DWORD, uint64_t> sleeps_;
    bool held_ = false;
    int waiting_ = 0;
};

}  // namespace vandrel::winsim
