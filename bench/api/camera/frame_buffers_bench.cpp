// The per-frame bookkeeping of a camera object, uncontended: one raw frame's
// trip around the front-buffer ring, one output buffer's trip through the
// back and pull queues, one statistics sample and one limiter decision.
// Target: each well under 1 µs, independent of the ring length.
#include <benchmark/benchmark.h>

#include <atomic>

#include "api/camera/base_impl.h"
#include "api/camera/frame_queues.h"
#include "api/camera/front_buffer_ring.h"

namespace vandrel {
namespace {

OrvixcamModelInfo SmallModel() {
    OrvixcamModelInfo model{};
    model.preview = 1;
    model.res[0] = {64, 48};
    return model;
}

void BM_RingFrameCycle(benchmark::State& state) {
    const OrvixcamModelInfo model = SmallModel();
    FrontBufferImpl ring((48 + 1) * 64 + 512, &model);
    ring.SetFrontendDequeLength(static_cast<int32_t>(state.range(0)));
    if (ring.init_frontbuffer({0, {64, 48}, 0}) < 0) {
        state.SkipWithError("no ring");
        return;
    }
    const bool realTime = state.range(1) != 0;
    uint32_t now = 1;
    for (auto _ : state) {
        FrontSlot* slot = ring.GetFree(0x01);
        ring.PutFilled(slot, realTime, now += 10);
        FrontSlot* filled = realTime ? ring.GetFilledRealTime() : ring.GetFilled();
        ring.PutFree(filled);
        benchmark::DoNotOptimize(filled);
    }
}
BENCHMARK(BM_RingFrameCycle)->Args({4, 0})->Args({1024, 0})->Args({4, 1})->Args({1024, 1});

void BM_BackAndPullQueueCycle(benchmark::State& state) {
    FrameQueues queues;
    queues.AllocateBackBuffers(3, 4096);
    const std::atomic<int> running{kStateRunning};
    std::atomic<uint32_t> waits{0};
    for (auto _ : state) {
        FrameQueueEntry entry = queues.GetBackBuffer(running, kStateRunning, waits);
        queues.PushPull(std::move(entry), false);
        queues.ReturnBack(queues.TakeOldest(FrameQueues::Queue::kPull));
    }
}
BENCHMARK(BM_BackAndPullQueueCycle);

void BM_StatisticsSample(benchmark::State& state) {
    CFrameCount stats;
    uint32_t now = 1;
    for (auto _ : state) stats.CountGrabbed(now += 7);
}
BENCHMARK(BM_StatisticsSample);

void BM_LimiterDecision(benchmark::State& state) {
    CFrameRate limiter;
    limiter.SetFrameRateLimit(10);
    uint32_t now = 1;
    for (auto _ : state) benchmark::DoNotOptimize(limiter.AdmitDelivery(now += 10, true));
}
BENCHMARK(BM_LimiterDecision);

}  // namespace
}  // namespace vandrel
