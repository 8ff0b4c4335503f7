#pragma once
// Threads by handle over std::thread. A released thread runs on; the fake
// joins every thread still running when it goes, so a test never leaves one
// behind.
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/win/fake_journal.h"
#include "win/threads.h"

namespace vandrel::winsim {

class FakeThreads final : public win::Threads {
  public:
    explicit FakeThreads(FakeJournal& journal) : journal_(journal) {}
    ~FakeThreads();

    // Every thread reports this id (0: a number per thread, from 1).
    void SetThreadId(win::DWORD id) { fixedId_ = id; }
    void FailStart(bool fail) { failStart_ = fail; }
    size_t Started() const { return started_.load(); }
    size_t IdlePriorityCalls() const { return idleCalls_.load(); }
    // Joins the released threads (they must be ending by themselves).
    void JoinReleased();

    win::Handle Start(std::function<void()> body) override;
    void Join(win::Handle thread) override;
    void Release(win::Handle thread) override;
    win::DWORD CurrentThreadId() override;
    void SetCurrentPriorityIdle() override;

  private:
    FakeJournal& journal_;
    std::atomic<win::DWORD> fixedId_{0};
    std::atomic<bool> failStart_{false};
    std::atomic<size_t> started_{0};
    std::atomic<size_t> idleCalls_{0};
    std::mutex mutex_;
    std::map<uintptr_t, std::thread> running_;
    std::vector<std::thread> released_;
    std::map<std::thread::id, win::DWORD> ids_;
    uintptr_t next_ = 0x5000;
};

}  // namespace vandrel::winsim
