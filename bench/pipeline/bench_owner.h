/*
 * Feeds the pipeline benchmarks from memory in place of a camera. BenchOwner holds its own model
 * and settings, points the base class at them, and answers ReadFrame with a copy of the samples
 * behind raw. The caller keeps ownership of those samples and must set raw before the first read.
 * Including the header also adds the vector tier to the benchmark context at start-up.
 */
#pragma once
// A pipeline owner for the benchmarks: a 12.3 MP colour or monochrome model,
// no settings store, frames from memory.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_data.h"
#include "bench/bench_features.h"
#include "pipeline/pl_owner.h"
#include "pipeline/pl_workers.h"
#include "settings/implcfg.h"

namespace vandrel::bench {

constexpr int kWidth = 4096, kHeight = 3000;  // 12.3 MP

inline PlModelInfo BenchModel(bool mono) {
    // Static because the returned model keeps a pointer to it; resolutionCount must match its
    // length.
    static const PlResolution kResolutions[] = {{kWidth, kHeight}, {64, 16}, {1920, 1080}};
    PlModelInfo m;
    m.flags = 0x2000 | 0x80000000 | (mono ? plflag::kMono : 0);
    m.maxWidth = kWidth;
    m.maxHeight = kHeight;
    m.resolutions = kResolutions;
    m.resolutionCount = 3;
    m.sensorBits = 12;
    m.gainMin = 100;
    m.gainMax = 5000;
    m.gainDefault = 100;
    return m;
}

class BenchOwner : public PlOwner {
  public:
    explicit BenchOwner(bool mono, uint32_t processors)
        : modelInfo(BenchModel(mono)), config("M", ""), cpus(processors) {
        // The processor features and switches of the loaded library.
        UseProductionFeatures();
        model = &modelInfo;
        cfg = &config;
        maxFrameBytes = kWidth * kHeight * 2;
        pixelFormat = 2;
    }
    // The pipelines go here, while modelInfo and config still exist; the base destructor runs
    // after both are gone.
    ~BenchOwner() override {
        PL_Delete(std::move(pipeline8));
        PL_Delete(std::move(pipeline16));
    }
    PlExposureLimits ExposureLimits() const override { return {100, 2000000, 10000}; }
    PlCallbacks Callbacks() override { return {}; }
    HRESULT InitPipeLineStep2() override { return S_OK; }
    uint32_t ProcessorCount() const override { return cpus; }
    int ReadFrame(FrontBuffer& frame, uint32_t width, uint32_t height, const PlRect*,
                  const std::atomic<uint8_t>*) override {
        // Copies two bytes per sample whatever the pixel format, so 1920x1080 needs 2,073,600
        // samples in raw and 4,147,200 bytes in the frame.
        std::memcpy(frame.data, raw->data(), size_t{width} * height * 2);
        return 1;
    }

    PlModelInfo modelInfo;
    Implcfg config;
    uint32_t cpus;
    const std::vector<uint16_t>* raw = nullptr;
};

// The vector tier, printed in the program's context lines.
[[maybe_unused]] inline const bool kTierShown = [] {
    UseProductionFeatures();
    benchmark::AddCustomContext("vector tier", VectorTierName());
    return true;
}();

}  // namespace vandrel::bench
