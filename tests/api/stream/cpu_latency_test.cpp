// The process-wide wake-latency request: counted per streaming camera, the
// device file held from the first request to the last release, and no
// request from models with frame memory or for a negative value.
#include "api/stream/cpu_latency.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "tests/api/stream_fixture.h"

namespace vandrel::test {
namespace {

// Whether this process holds "/dev/cpu_dma_latency" open.
bool HoldsLatencyDevice() {
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return false;
    bool held = false;
    while (const dirent* entry = readdir(fds)) {
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        char target[PATH_MAX] = {};
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == "/dev/cpu_dma_latency")
            held = true;
    }
    closedir(fds);
    return held;
}

TEST(CpuLatency, TheDeviceIsHeldFromTheFirstRequestToTheLastRelease) {
    ASSERT_EQ(CpuLatencyRequests(), 0) << "no camera streams here";
    // Only a process allowed to write the device can hold it.
    const bool writable = access("/dev/cpu_dma_latency", W_OK) == 0;
    struct Step {
        bool on;
        uint64_t flags;
        int32_t value;
        int32_t requests;
        bool held;
    } steps[] = {
        {true, 0, 0, 1, true},   {true, 0, 20, 2, true},  {true, MF_DDR, 0, 2, true},
        {true, 0, -1, 2, true},  {false, 0, -1, 2, true}, {false, MF_DDR, 0, 2, true},
        {false, 0, 20, 1, true}, {false, 0, 0, 0, false}, {false, 0, 0, 0, false},
    };
    for (const Step& s : steps) {
        CpuLatencyRequest(s.on, s.flags, s.value);
        EXPECT_EQ(CpuLatencyRequests(), s.requests);
        if (writable) {
            EXPECT_EQ(HoldsLatencyDevice(), s.held) << s.requests;
        }
    }
}

TEST_F(StreamTest, ANegativeWakeLatencyMakesNoRequest) {
    Build("cpulatency=-1");
    const int32_t before = CpuLatencyRequests();
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
    EXPECT_EQ(CpuLatencyRequests(), before);
    camera->stop();
    EXPECT_EQ(CpuLatencyRequests(), before);
}

}  // namespace
}  // namespace vandrel::test
