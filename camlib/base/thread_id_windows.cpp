#include <atomic>

#include "base/clock.h"

namespace vandrel {

// Until the Windows layer hands the system's thread ids: a number per thread,
// the same for the thread's whole life.
uint32_t CurrentThreadId() {
    static std::atomic<uint32_t> next{0};
    thread_local const uint32_t id = ++next;
    return id;
}

}  // namespace vandrel
