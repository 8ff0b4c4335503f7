#pragma once
// Events with the system's rules: auto-reset events reset by the wait they
// satisfy, manual-reset ones set until reset; wait-any answers the lowest
// index among the set events. Time-outs run on the real clock (tests keep
// them short); handles are checked.
#include <condition_variable>
#include <map>
#include <mutex>

#include "sim/win/fake_journal.h"
#include "win/events.h"

namespace vandrel::winsim {

class FakeEvents final : public win::Events {
  public:
    explicit FakeEvents(FakeJournal& journal) : journal_(journal) {}

    // Make Create fail (null) from now on.
    void FailCreate(bool fail);
    bool IsSet(win::Handle event) const;
    size_t OpenEvents() const;

    win::Handle Create(bool manualReset, bool initiallySet) override;
    void Set(win::Handle event) override;
    void Reset(win::Handle event) override;
    win::DWORD WaitAny(const win::Handle* events, win::DWORD count, win::DWORD timeoutMs) override;
    win::DWORD WaitAll(const win::Handle* events, win::DWORD count, win::DWORD timeoutMs) override;
    void Close(win::Handle event) override;

  private:
    struct Event {
        bool manualReset = false;
        bool set = false;
    };
    // Waits until `ready` (called under the lock) gives an index or all is
    // done; -1 while waiting.
    template <typename Ready>
    win::DWORD WaitUntil(const win::Handle* events, win::DWORD count, win::DWORD timeoutMs,
                         Ready ready);
    bool Valid(const win::Handle* events, win::DWORD count) const;
    void Consume(win::Handle event);

    FakeJournal& journal_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<uintptr_t, Event> events_;
    uintptr_t next_ = 0x2000;
    bool failCreate_ = false;
};

}  // namespace vandrel::winsim
