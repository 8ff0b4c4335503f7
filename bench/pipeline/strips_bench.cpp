// The strip stages of a colour frame (12.3 MP, 16-bit RGB working frame:
// vignetting, colour matrix with tone, histogram, level range, curve, each set
// away from neutral) run by the frame thread alone and with three workers,
// and the hand-over's own cost on a frame so small that the stages take next
// to nothing.
#include <benchmark/benchmark.h>

#include <thread>

#include "bench_owner.h"
#include "pipeline/pl_lock.h"
#include "pipeline/pl_new.h"
#include "pipeline/pl_setters.h"

namespace vandrel::bench {
namespace {

struct StripSetup {
    BenchOwner owner;
    std::vector<uint16_t> frame;
    PlStripJob job;

    StripSetup(uint32_t cpus, uint8_t resolution) : owner(false, cpus) {
        owner.resIndex = resolution;
        owner.modelInfo.curveSupported = 1;
        PlbNew(owner, nullptr);
        PlPipeline& p = *owner.Live();
        PL_SetVignet(&p, 0.4, 0.05);
        PL_SetVignetEnable(&p, true);
        const int32_t hsb[3] = {10, 160, 5};
        PL_SetHSB(&p, hsb);
        PL_SetContrastGamma(&p, 10, 110);
        const uint8_t low[4] = {4, 4, 4, 0}, high[4] = {250, 250, 250, 255};
        PL_SetLevelRange(&p, low, high);
        p.histoRequest = 1;
        PL_Start(owner, &p);
        frame = Noise<uint16_t>(size_t(p.width) * 3 * p.height, 4095);
        job.data = frame.data();
        job.height = static_cast<uint32_t>(p.height);
    }
    double Run() {
        PlFrameScope scope(owner);
        const auto t0 = Clock::now();
        PlRunStrips(*scope.pipeline(), job);
        return Seconds(t0, Clock::now());
    }
};

void BM_StripStages(benchmark::State& state) {
    StripSetup alone(1, 0), workers(16, 0);
    if (workers.owner.Live()->workerCount != 3) state.SkipWithError("no workers");
    double a = 0, w = 0;
    for (auto _ : state) {
        a += alone.Run();
        w += workers.Run();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["alone_ms"] = a / n * 1e3;
    state.counters["workers3_ms"] = w / n * 1e3;
    state.counters["speedup"] = a / w;
}
BENCHMARK(BM_StripStages)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_HandOver(benchmark::State& state) {
    StripSetup alone(1, 1), workers(16, 1);  // 64 x 16
    double a = 0, w = 0;
    for (auto _ : state) {
        a += alone.Run();
        w += workers.Run();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["alone_us"] = a / n * 1e6;
    state.counters["workers3_us"] = w / n * 1e6;
    state.counters["overhead_us"] = (w - a) / n * 1e6;
}
BENCHMARK(BM_HandOver)->Unit(benchmark::kMicrosecond);

// The platform's floor under the hand-over: one sleeping thread woken through
// a mutex and condition and answering the same way (half the round trip).
void BM_WakeFloor(benchmark::State& state) {
    WorkerSync ping, pong;
    std::atomic<bool> stop{false};
    std::thread other([&] {
        while (ping.Wait() && !stop.load()) pong.Signal();
    });
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ping.Signal();
        pong.Wait();
        total += Seconds(t0, Clock::now());
    }
    stop = true;
    ping.Signal();
    other.join();
    state.counters["one_wake_us"] = total / static_cast<double>(state.iterations()) / 2 * 1e6;
}
BENCHMARK(BM_WakeFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vandrel::bench

namespace vandrel::bench {
namespace {
// Frames back to back with the workers only: their processors have no time
// to fall idle between frames, as they do while the frame thread works alone.
void BM_HandOverOnly(benchmark::State& state) {
    StripSetup workers(16, 1);
    double w = 0;
    for (auto _ : state) w += workers.Run();
    state.counters["workers3_us"] = w / static_cast<double>(state.iterations()) * 1e6;
}
BENCHMARK(BM_HandOverOnly)->Unit(benchmark::kMicrosecond);
}  // namespace
}  // namespace vandrel::bench
