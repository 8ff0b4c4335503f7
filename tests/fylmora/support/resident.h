#pragma once
// The memory a soak watches: the resident size of this process.
#include <chrono>
#include <cstddef>
#include <functional>

namespace fylmora::testkit {

// Bytes of this process in memory now (from /proc/self/statm); 0 when unknown.
size_t residentBytes();

// Watches a run while `running()` holds, calling `everySecond` once a second
// (to drop what the callbacks recorded, say), and returns the resident size
// once `warmAfter` has passed: 0 when the run ended before.
size_t residentWhenWarm(const std::function<bool()>& running,
                        std::chrono::duration<double> warmAfter,
                        const std::function<void()>& everySecond);

}  // namespace fylmora::testkit
