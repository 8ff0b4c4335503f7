// A 12.3 MP 12-bit still to RGB24 through PlbStillFrame, beside the sum of its
// stages timed one by one: the frame read (a copy here), the monochrome
// demosaic into the 16-bit working frame and the reduction to bytes. A
// monochrome camera, since the colour demosaic and colour transform have not
// landed yet.
#include <benchmark/benchmark.h>

#include "base/aligned_buffer.h"
#include "bench_owner.h"
#include "isp/demosaic_mono.h"
#include "isp/frame_pitch.h"
#include "isp/output_frame.h"
#include "isp/shift_to_byte.h"
#include "pipeline/pl_new.h"
#include "pipeline/pl_still.h"

namespace vandrel::bench {
namespace {

void BM_Still(benchmark::State& state) {
    BenchOwner owner(true, 1);
    const std::vector<uint16_t> raw = Noise<uint16_t>(size_t{kWidth} * kHeight, 4095);
    owner.raw = &raw;
    PlbNew(owner, nullptr);
    std::vector<uint8_t> out(BytePitch(kWidth, 3) * kHeight);
    std::vector<uint16_t> rawCopy(raw.size());
    AlignedBuffer work = AllocateAligned(UshortPitch(kWidth, 3) * 2 * kHeight);
    std::atomic<uint8_t> running{1};
    RotateBuffer rotate;
    double still = 0, stages = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        PlbStillFrame(owner, out.data(), nullptr, 24, &running, 0);
        still += Seconds(t0, Clock::now());

        t0 = Clock::now();
        std::memcpy(rawCopy.data(), raw.data(), raw.size() * 2);
        DemosaicMonoParams mono;
        mono.channels = 3;
        mono.bitDepth = 12;
        DemosaicMonoUshort(mono, kWidth, kHeight, rawCopy.data(),
                           reinterpret_cast<uint16_t*>(work.get()));
        ShiftToByte(reinterpret_cast<uint16_t*>(work.get()), out.data(), kWidth, kHeight, 3, 12,
                    false);
        OutputStageParams params;
        OutputFrameUshort(params, rotate, out.data(), nullptr, kWidth, kHeight, true);
        stages += Seconds(t0, Clock::now());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["still_ms"] = still / n * 1e3;
    state.counters["stages_ms"] = stages / n * 1e3;
    state.counters["ratio"] = still / stages;
}
BENCHMARK(BM_Still)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel::bench
