// Export and import of a 20 MP flat-field table (5472 x 3648 Q12 gains, one
// plane: 80 MB and the 25-byte header) on tmpfs, through ExportField and
// ImportField on a 16-bit pipeline. Beside them in the same run:
// - the reference: a plain fwrite of the same bytes to a new file, and a
//   plain fread of them into a newly allocated buffer;
// - the floor: a copy of the same bytes in memory.
// Target: each within 1.5 x its reference.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "control/field_corrections.h"
#include "control/field_file.h"
#include "pipeline/pl_new.h"
#include "pipeline/pl_owner.h"
#include "pipeline/pl_workers.h"
#include "settings/implcfg.h"

namespace vandrel::bench {
namespace {

constexpr uint32_t kWidth = 5472, kHeight = 3648;
constexpr CorrectionSize kSize{kWidth, kHeight};
constexpr size_t kTableBytes = size_t{kWidth} * kHeight * 4;

PlModelInfo TwentyMegapixelModel() {
    static const PlResolution kResolutions[] = {{int32_t{kWidth}, int32_t{kHeight}}};
    PlModelInfo m;
    m.flags = 0x2000;  // RAW12
    m.maxWidth = kWidth;
    m.maxHeight = kHeight;
    m.resolutions = kResolutions;
    m.resolutionCount = 1;
    m.sensorBits = 12;
    m.gainMin = 100;
    m.gainMax = 5000;
    m.gainDefault = 100;
    return m;
}

class TableOwner : public PlOwner {
  public:
    TableOwner() : modelInfo(TwentyMegapixelModel()), config("M", "") {
        model = &modelInfo;
        cfg = &config;
        pixelFormat = 2;   // RAW12
        outputFormat = 1;  // 48-bit output: no separate working frame
        formatSupported[2] = 1;
        PlbNew(*this, nullptr);
        PlPipeline& p = *Live();
        FieldPlane<uint32_t>& gains = p.fields.flat.gains;
        gains.Allocate(kWidth, kHeight);
        for (size_t i = 0; i < gains.Samples(); ++i) gains.get()[i] = 3072 + i * 7919 % 2048;
        p.ffcReady = 1;
    }
    ~TableOwner() override { PL_Delete(std::move(pipeline16)); }
    PlExposureLimits ExposureLimits() const override { return {100, 2000000, 10000}; }
    PlCallbacks Callbacks() override { return {}; }
    HRESULT InitPipeLineStep2() override { return S_OK; }

    PlModelInfo modelInfo;
    Implcfg config;
};

std::string ShmPath(const char* name) {
    return std::string("/dev/shm/vandrel_bench_") + std::to_string(getpid()) + "_" + name;
}

// The reference write: the header and the table's bytes in two fwrites.
double PlainWrite(const std::string& path, const std::vector<uint8_t>& bytes) {
    const auto t0 = Clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, kFieldHeaderBytes, f);
    std::fwrite(bytes.data() + kFieldHeaderBytes, 1, kTableBytes, f);
    std::fclose(f);
    return Seconds(t0, Clock::now());
}

// The reference read: the header, then the table into a new buffer.
double PlainRead(const std::string& path) {
    const auto t0 = Clock::now();
    FILE* f = std::fopen(path.c_str(), "rb");
    uint8_t header[kFieldHeaderBytes];
    size_t got = std::fread(header, 1, sizeof header, f);
    auto* table = static_cast<uint8_t*>(std::malloc(kTableBytes));
    got += std::fread(table, 1, kTableBytes, f);
    std::fclose(f);
    benchmark::DoNotOptimize(table[got % kTableBytes]);
    std::free(table);
    return Seconds(t0, Clock::now());
}

void BM_FlatFieldTableFile20MP(benchmark::State& state) {
    TableOwner owner;
    const std::string ours = ShmPath("ours.ffc"), plain = ShmPath("plain.ffc");
    std::vector<uint8_t> bytes(kFieldHeaderBytes + kTableBytes, 7);
    std::vector<uint8_t> copy(bytes.size());
    double exportS = 0, importS = 0, writeS = 0, readS = 0, floorS = 0;
    bool ok = true;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ok &= ExportField(owner, FieldKind::kFlat, ours.c_str(), kSize) == S_OK;
        exportS += Seconds(t0, Clock::now());
        writeS += PlainWrite(plain, bytes);
        t0 = Clock::now();
        ok &= ImportField(owner, FieldKind::kFlat, ours.c_str(), kSize) == S_OK;
        importS += Seconds(t0, Clock::now());
        readS += PlainRead(plain);
        t0 = Clock::now();
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        floorS += Seconds(t0, Clock::now());
    }
    std::remove(ours.c_str());
    std::remove(plain.c_str());
    if (!ok) state.SkipWithError("export or import failed");
    const double n = static_cast<double>(state.iterations());
    state.counters["export_ms"] = exportS / n * 1e3;
    state.counters["fwrite_ms"] = writeS / n * 1e3;
    state.counters["export_ratio"] = exportS / writeS;
    state.counters["export_floor"] = exportS / floorS;
    state.counters["import_ms"] = importS / n * 1e3;
    state.counters["fread_ms"] = readS / n * 1e3;
    state.counters["import_ratio"] = importS / readS;
    state.counters["import_floor"] = importS / floorS;
    state.counters["memcpy_ms"] = floorS / n * 1e3;
}
BENCHMARK(BM_FlatFieldTableFile20MP)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
}  // namespace vandrel::bench
