#pragma once
// A pipeline owner for the frame-path benchmarks: a colour model with the
// two frame sizes timed here, no settings store, no callbacks.
#include <benchmark/benchmark.h>
#include <algorithm>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/bench_data.h"
#include "bench/bench_features.h"
#include "pipeline/pl_new.h"
#include "pipeline/pl_owner.h"
#include "pipeline/pl_workers.h"
#include "settings/implcfg.h"

namespace vandrel::bench {

enum FrameSize : uint8_t { kSize4096x3000 = 0, kSize3840x2160 = 1 };

inline PlModelInfo FrameModel() {
    static const PlResolution kResolutions[] = {{4096, 3000}, {3840, 2160}};
    PlModelInfo m;
    m.flags = 0x2000 | 0x80000000;  // RAW12, RAW8
    m.maxWidth = 4096;
    m.maxHeight = 3000;
    m.resolutions = kResolutions;
    m.resolutionCount = 2;
    m.sensorBits = 12;
    m.gainMin = 100;
    m.gainMax = 5000;
    m.gainDefault = 100;
    return m;
}

class FrameOwner : public PlOwner {
  public:
    // `matrix`: the camera's colour matrix, or null for none (a neutral path).
    FrameOwner(uint32_t processors, FrameSize size, const double* matrix = nullptr)
        : modelInfo(FrameModel()), config("M", ""), cpus(processors) {
        // The processor features and switches of the loaded library.
        UseProductionFeatures();
        if (matrix) std::copy_n(matrix, 9, defaultColorMatrix);
        colorMatrixOn = matrix ? 1 : 0;
        model = &modelInfo;
        cfg = &config;
        maxFrameBytes = 4096 * 3000 * 2;
        pixelFormat = 2;  // RAW12
        resIndex = size;
        PlbNew(*this, nullptr);
        PL_Start(*this, Live());
    }
    ~FrameOwner() override {
        PL_Delete(std::move(pipeline8));
        PL_Delete(std::move(pipeline16));
    }
    PlExposureLimits ExposureLimits() const override { return {100, 2000000, 10000}; }
    PlCallbacks Callbacks() override { return {}; }
    HRESULT InitPipeLineStep2() override { return S_OK; }
    uint32_t ProcessorCount() const override { return cpus; }

    PlModelInfo modelInfo;
    Implcfg config;
    uint32_t cpus;
};

// Processor counts that give the frame thread alone, one worker, three.
constexpr uint32_t kAlone = 1, kOneWorker = 4, kThreeWorkers = 16;

// The vector tier, printed in the program's context lines.
[[maybe_unused]] inline const bool kTierShown = [] {
    UseProductionFeatures();
    benchmark::AddCustomContext("vector tier", VectorTierName());
    return true;
}();

}  // namespace vandrel::bench
