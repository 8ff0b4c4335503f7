/*
 * Reads the resident page count that the kernel reports for this process, and samples it once
 * during a run, after the warm-up.
 */
#include "fylmora/support/resident.h"

#include <unistd.h>

#include <fstream>
#include <thread>

namespace fylmora::testkit {

size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

size_t residentWhenWarm(const std::function<bool()>& running,
                        std::chrono::duration<double> warmAfter,
                        const std::function<void()>& everySecond) {
    const auto warm = std::chrono::steady_clock::now() + warmAfter;
    size_t resident = 0;
    while (running()) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        everySecond();
        // Zero doubles as "not sampled yet", so a reading that failed is tried again a second
        // later.
        if (resident == 0 && std::chrono::steady_clock::now() > warm) resident = residentBytes();
    }
    return resident;
}

}  // namespace fylmora::testkit
