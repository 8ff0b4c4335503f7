#pragma once
// The camera panel's timers: the first enumeration 20 ms after the panel
// exists (timer 5), and after device arrivals and removals three one-shot
// re-reads at 0.5 s, 2 s and 4 s (timers 1, 2, 3), each started only when
// it is idle, so a burst of notifications does not push them back.
#include <cstdint>

namespace vandrel::twain {

// The window timers the rule runs on.
class PanelTimers {
  public:
    virtual void StartTimer(uint32_t id, uint32_t milliseconds) = 0;
    virtual void StopTimer(uint32_t id) = 0;

  protected:
    ~PanelTimers() = default;
};

enum class TimerOutcome { kNothing, kRefreshPanels, kFirstEnumeration };

class DeviceChangeTimers {
  public:
    explicit DeviceChangeTimers(PanelTimers& timers) : timers_(timers) {}

    void OnPanelCreated();
    // WM_DEVICECHANGE: arrivals, complete removals and node changes count.
    void OnDeviceChange(uintptr_t event);
    // WM_TIMER: what the panel does for this tick.
    TimerOutcome OnTimer(uint32_t id);

    static constexpr uint32_t kFirstEnumerationTimer = 5;

  private:
    PanelTimers& timers_;
    bool running_[4] = {};
};

}  // namespace vandrel::twain
