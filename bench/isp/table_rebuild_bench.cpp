// Table rebuilds at 16 bits (per setting change, not per frame).
#include <benchmark/benchmark.h>

#include <vector>

#include "isp/curve_tables.h"
#include "isp/level_range.h"
#include "isp/pseudo_color.h"
#include "isp/tone_curve.h"

namespace vandrel {
namespace {

// Times rebuilding 16-bit tables: tone curve, built-in curve, level range and pseudo-colour
// palettes. The vectors sized here get 65536 entries, one per 16-bit value, before the loop
// starts, and the same settings are then recomputed on every pass.
void BM_CalcToneCurveLut16(benchmark::State& state) {
    std::vector<uint16_t> lut(65536);
    for (auto _ : state) {
        CalcToneCurveLut(lut.data(), 16, 40, -20, 140, nullptr);
        benchmark::DoNotOptimize(lut.data());
    }
}
BENCHMARK(BM_CalcToneCurveLut16)->Unit(benchmark::kMillisecond);

void BM_ComputedCurve16(benchmark::State& state) {
    std::vector<uint16_t> curve(65536);
    for (auto _ : state) {
        CalcBuiltinCurve(curve.data(), 16);
        benchmark::DoNotOptimize(curve.data());
    }
}
BENCHMARK(BM_ComputedCurve16)->Unit(benchmark::kMillisecond);

void BM_LevelRangeLuts16(benchmark::State& state) {
    std::vector<uint16_t> t[4];
    for (auto& v : t) v.resize(65536);
    // The braces nest: t[0] goes to the first member and t[1] to t[3] to the group of three after
    // it. These are pointers into the vectors, which must not be resized from here on.
    const LevelLuts<uint16_t> luts{t[0].data(), {t[1].data(), t[2].data(), t[3].data()}};
    const uint8_t range[8] = {10, 12, 14, 16, 230, 235, 240, 245};
    for (auto _ : state) {
        CalcLevelRangeLutUshort(range, 16, luts);
        benchmark::DoNotOptimize(t[0].data());
    }
}
BENCHMARK(BM_LevelRangeLuts16)->Unit(benchmark::kMillisecond);

void BM_PseudoPalettes16(benchmark::State& state) {
    PseudoColorSettings s;
    s.pseudoIndex = static_cast<int8_t>(state.range(0));
    // The value exceeds INT32_MAX, so it is written unsigned and cast, which keeps the bit
    // pattern.
    s.pseudoStart = static_cast<int32_t>(0x800000FFu);
    s.pseudoEnd = static_cast<int32_t>(0x80FF0000u);
    s.bitDepth = 16;
    PseudoPalettes p;
    for (auto _ : state) {
        UpdatePseudoColorUshort(s, p);
        benchmark::DoNotOptimize(p.palette16.data());
    }
}
BENCHMARK(BM_PseudoPalettes16)->Arg(-1)->Arg(21)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel
