// RebuildTables of the 16-bit pipeline (every 65536-entry table), as a state
// is applied; and with vignetting on, whose tables cover every pixel.
#include <benchmark/benchmark.h>

#include "bench_owner.h"
#include "pipeline/pl_new.h"
#include "pipeline/pl_setters.h"
#include "pipeline/pl_tables.h"

namespace vandrel::bench {
namespace {

void BM_RebuildTables(benchmark::State& state) {
    BenchOwner owner(false, 1);
    owner.modelInfo.sensorBits = 16;
    owner.pixelFormat = 4;  // RAW16: tables of 65536 entries
    PlbNew(owner, nullptr);
    PlPipeline& p = *owner.Live();
    p.settings.wbTemp = 4500;  // a non-neutral balance: the tables are written
    if (state.range(0)) PL_SetVignetEnable(&p, true);
    for (auto _ : state) {
        RebuildTables(p, true);
        benchmark::DoNotOptimize(p.tables16->wbLut[0].data());
    }
}
BENCHMARK(BM_RebuildTables)->Arg(0)->ArgName("vignetting")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildTables)->Arg(1)->ArgName("vignetting")->Unit(benchmark::kMillisecond);

void BM_PlbNew(benchmark::State& state) {
    BenchOwner owner(false, 1);
    for (auto _ : state) PlbNew(owner, nullptr);
}
BENCHMARK(BM_PlbNew)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel::bench
