#pragma once
// Monotonic time and short sleeps shared by every room of the library.
#include <cstdint>

namespace vandrel {

// Monotonic milliseconds, wrapping at 2^32; compare differences unsigned.
uint32_t ClockGetTime();

// Elapsed milliseconds from `since` to `now`, correct across the wrap.
inline uint32_t ClockElapsed(uint32_t since, uint32_t now) {
    return now - since;
}

// Sleeps for `ms` milliseconds; 0 yields the processor once.
void SleepMs(uint32_t ms);

// The system-wide id of the calling thread, as written in log lines
// (thread_id_linux.cpp, thread_id_windows.cpp).
uint32_t CurrentThreadId();

}  // namespace vandrel
