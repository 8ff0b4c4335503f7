#pragma once
// Every wait of the library for USB events goes through here, so the library
// knows which threads are inside libusb's event handling of which context.
// Completion callbacks run only there; a synchronous request made from such
// a callback would wait for events that only its own thread could handle,
// and is refused instead.
#include <libusb.h>

#include <cstdint>

namespace vandrel {

// libusb_handle_events_timeout_completed for at most `timeoutMs`, marking the
// calling thread while it runs. `completed` may be null.
int PumpUsbEvents(libusb_context* context, uint32_t timeoutMs, int* completed);

// The completion flag of a synchronous transfer: set by its callback, which
// may run on whichever thread pumps the context's events, and read by the
// waiting thread, so both sides order their accesses.
inline void MarkCompleted(void* flag) {
    __atomic_store_n(static_cast<int*>(flag), 1, __ATOMIC_RELEASE);
}
inline bool IsCompleted(const int& flag) {
    return __atomic_load_n(&flag, __ATOMIC_ACQUIRE) != 0;
}

// True on a thread inside PumpUsbEvents of `context` (in one of its callbacks).
bool InsideUsbEvents(const libusb_context* context);

}  // namespace vandrel
