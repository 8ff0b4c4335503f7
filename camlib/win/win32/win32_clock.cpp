/*
 * Answers time queries and sleeps straight from the system's tick and performance counters.
 */
#if defined(_WIN32)
#include <windows.h>

#include "win/win32/win32_services.h"

namespace vandrel::win {
namespace {

class Win32ClockBody final : public Clock {
  public:
    // Wraps to 0 after 2^32 ms, about 49.7 days.
    DWORD TickCount() override { return ::GetTickCount(); }
    uint64_t TickCount64() override { return ::GetTickCount64(); }
    int64_t PerformanceCounter() override {
        LARGE_INTEGER value{};
        ::QueryPerformanceCounter(&value);
        return value.QuadPart;
    }
    // Counts per second: a counter difference of 30,000 at a frequency of 10,000,000 is 3 ms.
    int64_t PerformanceFrequency() override {
        LARGE_INTEGER value{};
        ::QueryPerformanceFrequency(&value);
        return value.QuadPart;
    }
    void Sleep(DWORD ms) override { ::Sleep(ms); }
};

}  // namespace

Clock& Win32Clock() {
    static auto* body = new Win32ClockBody;
    return *body;
}

}  // namespace vandrel::win
#endif
