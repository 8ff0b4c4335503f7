// The second start-up step of a stream against a device that only records:
// the start-up latency PlBase adds before the first frame.
#include <benchmark/benchmark.h>

#include "pipeline/pl_base_fixture.h"

namespace vandrel::test {
namespace {

void BM_InitPipeLineStep2(benchmark::State& state) {
    BaseRig rig(pbflag::kPreciseMode | pbflag::kBlackLevel | kCoolerGroup |
                pbflag::kConversionGain | kRaw8 | kRaw12);
    rig.device.denoise = rig.device.sharpening = rig.device.hdr = true;
    rig.device.preciseMax = 50;
    rig.base->InitPipeLineStep1(0);
    for (auto _ : state) {
        rig.device.calls.clear();
        benchmark::DoNotOptimize(rig.base->InitPipeLineStep2());
    }
}
BENCHMARK(BM_InitPipeLineStep2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vandrel::test
