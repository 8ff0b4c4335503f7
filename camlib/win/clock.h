#pragma once
// The clock seam: tick counts, the performance counter and Sleep.
#include "win/win_types.h"

namespace vandrel::win {

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since the system started, wrapping at 2^32 (GetTickCount).
    virtual DWORD TickCount() = 0;
    // The same without the wrap (GetTickCount64).
    virtual uint64_t TickCount64() = 0;
    virtual int64_t PerformanceCounter() = 0;
    // Counts per second of PerformanceCounter.
    virtual int64_t PerformanceFrequency() = 0;
    // Sleeps `ms` milliseconds; 0 gives the rest of the time slice away.
    virtual void Sleep(DWORD ms) = 0;
};

}  // namespace vandrel::win
