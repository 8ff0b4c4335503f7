// Table rebuilds at 16 bits (per setting change, not per frame) beside their
// time budget of 5 ms: the ratio column is the share of the budget used.
#include <vector>

#include "harness.h"
#include "isp/tone/curve_tables.h"
#include "isp/tone/level_range.h"
#include "isp/tone/pseudo_color.h"
#include "isp/tone/tone_curve.h"

namespace vandrel::bench {
namespace {

constexpr double kBudgetSeconds = 5e-3;
// One row of 65536 entries; the floor is writing one 16-bit table.
constexpr FrameSize kTable{65536, 1};

// The budget as a reference: every iteration "takes" 5 ms.
void Budget(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(kBudgetSeconds);
}

void AddRebuild(const std::string& routine, double bytesPerEntry, BenchBody body) {
    Comparison c{routine, "budget 5 ms", kTable, bytesPerEntry};
    c.referenceManualTime = true;
    AddComparison(c, std::move(body), Budget);
}

VANDREL_ISP_BENCH(TableRebuilds) {
    AddRebuild("CalcToneCurveLut 16-bit", 2.0, [](benchmark::State& state) {
        std::vector<uint16_t> lut(65536);
        for (auto _ : state) {
            CalcToneCurveLut(lut.data(), 16, 40, -20, 140, nullptr);
            benchmark::DoNotOptimize(lut.data());
        }
    });
    AddRebuild("computed curve 16-bit", 2.0, [](benchmark::State& state) {
        std::vector<uint16_t> curve(65536);
        for (auto _ : state) {
            CalcBuiltinCurve(curve.data(), 16);
            benchmark::DoNotOptimize(curve.data());
        }
    });
    AddRebuild("level range tables 16-bit", 8.0, [](benchmark::State& state) {
        std::vector<uint16_t> t[4];
        for (auto& v : t) v.resize(65536);
        const LevelLuts<uint16_t> luts{t[0].data(), {t[1].data(), t[2].data(), t[3].data()}};
        const uint8_t range[8] = {10, 12, 14, 16, 230, 235, 240, 245};
        for (auto _ : state) {
            CalcLevelRangeLutUshort(range, 16, luts);
            benchmark::DoNotOptimize(t[0].data());
        }
    });
    for (int index : {-1, 21}) {
        AddRebuild("pseudo palettes 16-bit, map " + std::to_string(index), 6.0,
                   [index](benchmark::State& state) {
                       PseudoColorSettings s;
                       s.pseudoIndex = static_cast<int8_t>(index);
                       s.pseudoStart = static_cast<int32_t>(0x800000FFu);
                       s.pseudoEnd = static_cast<int32_t>(0x80FF0000u);
                       s.bitDepth = 16;
                       PseudoPalettes p;
                       for (auto _ : state) {
                           UpdatePseudoColorUshort(s, p);
                           benchmark::DoNotOptimize(p.palette16.data());
                       }
                   });
    }
}

}  // namespace
}  // namespace vandrel::bench
