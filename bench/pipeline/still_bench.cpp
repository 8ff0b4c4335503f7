// A 12.3 MP 12-bit colour still to RGB24 through PlbStillFrame (basic demosaic,
// neutral colour matrix), beside the sum of its stages timed one by one: the
// frame read (a copy here), the demosaic into the 16-bit working frame, the
// colour stage, the reduction to bytes and the output stage.
#include <benchmark/benchmark.h>

#include "base/aligned_buffer.h"
#include "base/simd_switches.h"
#include "bench_owner.h"
#include "isp/bayer_order.h"
#include "isp/colour/color_transform.h"
#include "isp/demosaic/basic/demosaic_basic.h"
#include "isp/frame_pitch.h"
#include "isp/output/output_frame.h"
#include "isp/output/shift_to_byte.h"
#include "pipeline/pl_new.h"
#include "pipeline/pl_still.h"

namespace vandrel::bench {
namespace {

void BM_Still(benchmark::State& state) {
    InitSimdSwitches();
    BenchOwner owner(false, 1);
    const std::vector<uint16_t> raw = Noise<uint16_t>(size_t{kWidth} * kHeight, 4095);
    owner.raw = &raw;
    PlbNew(owner, nullptr);
    const PlPipeline& p = *owner.Live();
    std::vector<uint8_t> out(BytePitch(kWidth, 3) * kHeight);
    std::vector<uint16_t> rawCopy(raw.size());
    AlignedBuffer work = AllocateAligned(UshortPitch(kWidth, 3) * 2 * kHeight);
    auto* work16 = reinterpret_cast<uint16_t*>(work.get());
    std::atomic<uint8_t> running{1};
    RotateBuffer rotate;
    ColorTransformParamsUshort colour;
    colour.toneLut = p.tables16->toneLut.data();
    colour.matrixQ14 = p.matrix.q14;
    colour.hsbRow0 = p.matrix.hsb;
    colour.bitDepth = 12;
    double still = 0, stages = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        PlbStillFrame(owner, out.data(), nullptr, 24, &running, 0);
        still += Seconds(t0, Clock::now());

        t0 = Clock::now();
        std::memcpy(rawCopy.data(), raw.data(), raw.size() * 2);
        DemosaicBasicUshort(0, BayerChannelMapFor(false), kWidth, kHeight, rawCopy.data(), work16,
                            12, 3, false, false);
        ColorTransformUshort(colour, kWidth, kHeight, work16);
        ShiftToByte(work16, out.data(), kWidth, kHeight, 3, 12, false);
        OutputStageParams params;
        OutputFrameUshort(params, rotate, out.data(), nullptr, kWidth, kHeight, false);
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
