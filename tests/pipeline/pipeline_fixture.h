/*
 * Lets pipeline code run in-process against in-memory objects. FakeOwner holds the model, settings
 * and FakeDevice as its own members and points the base class at them, so it must outlive the
 * pipelines it runs. Calls from a pipeline come back through the overridden virtuals and the
 * callback table, which count or store what arrived. Input goes the other way: a test sets public
 * fields such as readResults, rawFrame or failWorker before the code that reads them runs.
 */
#pragma once
// Stand-ins for what the pipeline needs of its owner and the camera device:
// a model entry, a fake device, and an owner whose services are scripted and
// recorded. Pipelines made here run with no camera.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/pl_owner.h"
#include "pipeline/pl_workers.h"
#include "settings/implcfg.h"

namespace vandrel::test {

inline PlModelInfo ColourModel(uint8_t sensorBits = 12) {
    // The model keeps a pointer to this table, so it has static storage and outlives the returned
    // copy. Index 2 has zero size and index 3 is 64 x 48.
    static const PlResolution kResolutions[] = {{640, 480}, {320, 240}, {0, 0}, {64, 48}};
    PlModelInfo m;
    m.flags = 0x2000 | 0x80000000;  // RAW12, RAW8
    m.maxWidth = 640;
    m.maxHeight = 480;
    m.resolutions = kResolutions;
    m.resolutionCount = 4;
    m.sensorBits = sensorBits;
    m.gainMin = 100;
    m.gainMax = 5000;
    m.gainDefault = 150;
    return m;
}

inline PlModelInfo MonoModel(uint8_t sensorBits = 12) {
    PlModelInfo m = ColourModel(sensorBits);
    m.flags |= plflag::kMono;
    return m;
}

class FakeDevice : public PlDevice {
  public:
    bool TriggerMode() const override { return trigger; }
    PlRect RegionRect() const override { return region; }
    PlRect SensorRect() const override { return sensor; }
    // Reads and clears in one step, so a pending change is reported once; a second call gives
    // false until a test sets the flag again.
    bool TakeSensorRectPending() override {
        const bool was = pending;
        pending = false;
        return was;
    }
    // Stores the request without touching region, so RegionRect keeps its old answer until the
    // test changes it.
    HRESULT bWriteRoi(const PlRect& r) override {
        written.push_back(r);
        return S_OK;
    }
    uint8_t QueryIspBlackBalance() override { return ispBlack; }
    uint8_t QuerySoftwareTone() override { return softwareTone; }
    uint8_t QueryDeviceAe() override { return deviceAe; }
    uint8_t QueryAntiShutter() override { return antiShutter; }

    bool trigger = false;
    PlRect region, sensor;
    bool pending = false;
    std::vector<PlRect> written;
    uint8_t ispBlack = 0, softwareTone = 0, deviceAe = 0, antiShutter = 0;
};

class FakeOwner : public PlOwner {
  public:
    explicit FakeOwner(const PlModelInfo& m, const char* params = "eeprom")
        : modelInfo(m), config("M", params) {
        model = &modelInfo;
        cfg = &config;
        cam = &device;
        // Two bytes per pixel: 640 x 480 x 2 = 614400 bytes, enough for a full 16-bit frame.
        maxFrameBytes = m.maxWidth * m.maxHeight * 2;
        pixelFormat = m.sensorBits > 8 ? 2 : 0;
        formatSupported[0] = formatSupported[2] = 1;
    }
    // The pipeline slots belong to the base class, which C++ destroys after modelInfo, config and
    // device; emptying them here reverses that order.
    ~FakeOwner() override {
        // The slots go before the fakes they call.
        PL_Delete(std::move(pipeline8));
        PL_Delete(std::move(pipeline16));
    }

    PlExposureLimits ExposureLimits() const override { return limits; }
    // The lambdas capture nothing and find their owner through ctx, so cbContext must be this
    // FakeOwner for the casts to hold.
    PlCallbacks Callbacks() override {
        PlCallbacks c;
        c.HwWbCallback = [](const int32_t g[3], void* ctx) {
            auto* self = static_cast<FakeOwner*>(ctx);
            self->hwWb.push_back({g[0], g[1], g[2]});
        };
        c.HwMatrixCallback = [](const double*, void* ctx) {
            ++static_cast<FakeOwner*>(ctx)->hwMatrix;
        };
        c.HwToneCallback = [](const uint16_t*, uint8_t bits, void* ctx) {
            auto* self = static_cast<FakeOwner*>(ctx);
            ++self->hwTone;
            self->hwToneBits = bits;
        };
        c.cbContext = this;
        return c;
    }
    HRESULT InitPipeLineStep2() override {
        ++step2Calls;
        PL_Start(*this, Live());
        return S_OK;
    }
    uint32_t ProcessorCount() const override { return cpus; }
    uint32_t WorkerThreads(uint32_t processors) const override {
        return workerThreads ? workerThreads : PlOwner::WorkerThreads(processors);
    }
    // Refused launches are counted too, and the thread object is left untouched for them.
    bool LaunchWorker(uint32_t index, std::thread& thread, std::function<void()> body) override {
        ++launches;
        if (index == failWorker) return false;
        return PlOwner::LaunchWorker(index, thread, std::move(body));
    }
    // The offset tells a list index from a resolution index: resolution 1 gives 11.
    uint32_t DefectListIndex(uint32_t resolution) override { return resolution + 10; }
    void CorrectStillDefects(PlPipeline& p, const PlStillDefects& r) override {
        defectCalls.push_back(r);
        defectPipelineSixteen.push_back(p.sixteenBit);
        if (defectMark) std::memset(r.raw, 0, 2);
    }
    // Takes the next scripted result, or 1 once the script is empty. Zero or negative results
    // leave the frame as it was.
    int ReadFrame(FrontBuffer& frame, uint32_t width, uint32_t height, const PlRect*,
                  const std::atomic<uint8_t>*) override {
        ++reads;
        int result = 1;
        if (!readResults.empty()) {
            result = readResults.front();
            readResults.pop_front();
        }
        if (result > 0) {
            // Widening to size_t first keeps the product out of 32-bit arithmetic. The copy stops
            // at the shorter length, so a short rawFrame leaves the rest of the buffer unchanged.
            const size_t bytes = size_t{width} * height * PixelFormatOf(frame.pixelFormat).rawBytes;
            std::memcpy(frame.data, rawFrame.data(), std::min(bytes, rawFrame.size()));
            frame.info.width = width;
            frame.info.height = height;
            frame.info.seq = 7;
        }
        return result;
    }

    PlModelInfo modelInfo;
    Implcfg config;
    FakeDevice device;
    PlExposureLimits limits{100, 2000000, 10000};
    std::vector<std::vector<int32_t>> hwWb;
    int hwMatrix = 0;
    int hwTone = 0;
    uint8_t hwToneBits = 0;
    int step2Calls = 0;
    uint32_t cpus = 2;
    uint32_t workerThreads = 0;  // 0: the default count for `cpus`
    uint32_t failWorker = 99;
    int launches = 0;
    std::vector<PlStillDefects> defectCalls;
    std::vector<bool> defectPipelineSixteen;
    bool defectMark = false;
    std::deque<int> readResults;
    std::vector<uint8_t> rawFrame;
    std::atomic<int> reads{0};
};

}  // namespace vandrel::test
