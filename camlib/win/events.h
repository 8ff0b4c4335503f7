#pragma once
// The event seam: auto- and manual-reset events and the waits on them.
#include "win/win_types.h"

namespace vandrel::win {

class Events {
  public:
    virtual ~Events() = default;
    // A new event, or null when none can be made. An auto-reset event is reset
    // by the wait it satisfies; a manual-reset one stays set until Reset.
    virtual Handle Create(bool manualReset, bool initiallySet) = 0;
    virtual void Set(Handle event) = 0;
    virtual void Reset(Handle event) = 0;
    // Waits until any of `count` events is set: kWaitObject0 + the lowest index
    // among the set ones, kWaitTimeout after `timeoutMs` (kInfinite: no limit),
    // kWaitFailed for a bad handle or count (0 or above kMaximumWaitObjects).
    virtual DWORD WaitAny(const Handle* events, DWORD count, DWORD timeoutMs) = 0;
    // Waits until all are set at once: kWaitObject0, kWaitTimeout or kWaitFailed.
    virtual DWORD WaitAll(const Handle* events, DWORD count, DWORD timeoutMs) = 0;
    virtual void Close(Handle event) = 0;

    DWORD Wait(Handle event, DWORD timeoutMs) { return WaitAny(&event, 1, timeoutMs); }
};

// The one owner of an event; closes it through its seam.
class EventHolder {
  public:
    EventHolder(Events& events, bool manualReset, bool initiallySet)
        : events_(events), event_(events.Create(manualReset, initiallySet)) {}
    ~EventHolder() {
        if (event_) events_.Close(event_);
    }
    EventHolder(const EventHolder&) = delete;
    EventHolder& operator=(const EventHolder&) = delete;

    Handle get() const { return event_; }
    explicit operator bool() const { return event_ != nullptr; }

  private:
    Events& events_;
    Handle event_;
};

}  // namespace vandrel::win
