/*
 * Turns device notifications into delayed re-reads: OnDeviceChange starts the idle timers, and
 * OnTimer stops the one that fired and tells the panel what to do. The running_ flags link the
 * two.
 */
#include "twain/camera_panel/device_change_timers.h"

namespace vandrel::twain {
namespace {

struct Debounce {
    uint32_t id;
    uint32_t milliseconds;
};
// The ids also index running_, which has four elements, so they must stay below 4.
constexpr Debounce kDebounces[] = {{1, 500}, {2, 2000}, {3, 4000}};
constexpr uint32_t kFirstEnumerationDelay = 20;

constexpr uintptr_t kDeviceArrival = 0x8000;
constexpr uintptr_t kDeviceRemoveComplete = 0x8004;
constexpr uintptr_t kDeviceNodesChanged = 0x0007;

}  // namespace

void DeviceChangeTimers::OnPanelCreated() {
    timers_.StartTimer(kFirstEnumerationTimer, kFirstEnumerationDelay);
}

void DeviceChangeTimers::OnDeviceChange(uintptr_t event) {
    if (event != kDeviceArrival && event != kDeviceRemoveComplete && event != kDeviceNodesChanged)
        return;
    for (const Debounce& d : kDebounces) {
        // With a second notification at 600 ms, only timer 1 starts again; timers 2 and 3 still
        // fire at 2000 and 4000 ms.
        if (running_[d.id]) continue;
        running_[d.id] = true;
        timers_.StartTimer(d.id, d.milliseconds);
    }
}

TimerOutcome DeviceChangeTimers::OnTimer(uint32_t id) {
    if (id == kFirstEnumerationTimer) {
        timers_.StopTimer(id);
        return TimerOutcome::kFirstEnumeration;
    }
    for (const Debounce& d : kDebounces) {
        if (d.id != id) continue;
        timers_.StopTimer(id);
        // Without this the timer would never start again.
        running_[id] = false;
        return TimerOutcome::kRefreshPanels;
    }
    return TimerOutcome::kNothing;
}

}  // namespace vandrel::twain
