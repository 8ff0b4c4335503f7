// Stream start and stop on the simulated Model06 (640 x 480): the time from
// start to the model's first start request (driver pauses are not in it:
// the model starts without any), the stop latency while frames flow, and
// the resident memory over 1000 start/stop cycles.
// Targets: start to the first start request < 20 ms; stop < 50 ms typical
// and <= 300 ms worst case (one 250 ms event pump).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "api/stream_camera.h"  // tests/api
#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/usbsim.h"

namespace vandrel::test {
namespace {

using Clock = std::chrono::steady_clock;

struct SimCamera {
    SimCamera() {
        usbsim::Reset();
        info = StreamModelRow().info;
        usbsim::PlugSpec spec;
        spec.bus = 1;
        spec.address = 20;
        spec.productId = modelids::Identity(modelids::kModel06).usb2[0];
        spec.profile = std::make_shared<usbsim::DirectCmosProfile>(modelids::kModel06);
        device = usbsim::Plug(spec);
        device.SetJournalling(false);
        char id[64];
        std::snprintf(id, sizeof id, "zx-%u-%u-%u-%u", spec.bus, spec.address, spec.vendorId,
                      spec.productId);
        camera = new StreamCamera(id, &info);
    }
    ~SimCamera() {
        camera->Close();
        usbsim::Reset();
    }
    StreamCallbacks Callbacks() {
        StreamCallbacks cb;
        cb.event = &EventLog::Callback;
        cb.eventContext = &events;
        return cb;
    }
    bool WaitFrames(uint32_t n) {
        const auto until = Clock::now() + std::chrono::seconds(3);
        while (camera->Counters().grabOk.load() < n)
            if (Clock::now() > until) return false;
        return true;
    }

    OrvixcamModelInfo info{};
    usbsim::Device device;
    StreamCamera* camera = nullptr;
    EventLog events;
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_StartToFirstStartRequest(benchmark::State& state) {
    SimCamera sim;
    // The lazy device open is the first start's only; it is not the start road.
    sim.camera->EnsureOpen();
    std::vector<double> samples;
    for (auto _ : state) {
        const auto begin = Clock::now();
        if (sim.camera->start(sim.Callbacks()) < 0) {
            state.SkipWithError("start failed");
            break;
        }
        const double ms = Ms(sim.camera->firstStartCall - begin);
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
        state.PauseTiming();
        sim.camera->stop();
        state.ResumeTiming();
    }
    if (!samples.empty())
        state.counters["max_ms"] = *std::max_element(samples.begin(), samples.end());
}
BENCHMARK(BM_StartToFirstStartRequest)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

void BM_StopWhileStreaming(benchmark::State& state) {
    SimCamera sim;
    std::vector<double> samples;
    std::vector<double> threadSamples;
    for (auto _ : state) {
        state.PauseTiming();
        if (sim.camera->start(sim.Callbacks()) < 0 || !sim.WaitFrames(3)) {
            state.SkipWithError("no stream");
            break;
        }
        state.ResumeTiming();
        // The threads' part (stopStep, which stop runs first) apart from the
        // whole stop, whose rest is mostly the model's own stop pauses (40 ms
        // for Model06).
        const auto begin = Clock::now();
        sim.camera->stopStep();
        threadSamples.push_back(Ms(Clock::now() - begin));
        sim.camera->stop();
        const double ms = Ms(Clock::now() - begin);
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["max_ms"] = samples.back();
        std::sort(threadSamples.begin(), threadSamples.end());
        state.counters["threads_median_ms"] = threadSamples[threadSamples.size() / 2];
        state.counters["threads_max_ms"] = threadSamples.back();
    }
}
BENCHMARK(BM_StopWhileStreaming)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// Memory in use before and after 1000 start/stop cycles (frames flowing in
// each): the growth per cycle must be nil.
void BM_ThousandStartStopCycles(benchmark::State& state) {
    SimCamera sim;
    for (int i = 0; i < 5; ++i) {
        sim.camera->start(sim.Callbacks());
        sim.camera->stop();
    }
    const size_t before = mallinfo2().uordblks;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            if (sim.camera->start(sim.Callbacks()) < 0 || !sim.WaitFrames(1)) {
                const StreamCounters& c = sim.camera->Counters();
                std::fprintf(stderr, "cycle %d: ok %u retry %u err %u status %d frontwaits %u\n", i,
                             c.grabOk.load(), c.grabRetry.load(), c.grabError.load(),
                             sim.camera->GrabStatus(), c.frontWaits.load());
                state.SkipWithError("no stream");
                return;
            }
            sim.camera->stop();
        }
    }
    const size_t after = mallinfo2().uordblks;
    state.counters["heap_before_kb"] = static_cast<double>(before) / 1024;
    state.counters["heap_after_kb"] = static_cast<double>(after) / 1024;
    state.counters["growth_per_cycle_b"] =
        (static_cast<double>(after) - static_cast<double>(before)) / 1000;
}
BENCHMARK(BM_ThousandStartStopCycles)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace vandrel::test
