// Model22's largest frame, 5440 x 3648 at two bytes a pixel (39.7 MB), read
// through its driver from the simulated FPGA camera (ours), beside the bare
// transport's frame read of the same length (the reference) and a memory
// copy of it (the floor), in the same loop. The simulated camera writes each
// transfer into a buffer that stays in cache and the library places it once
// in the frame, so the memory traffic of a frame is that of one copy.
// Model21's and Model23's frame reads, whose trailers carry the camera's
// stamps, are timed the same way.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "api/models/model_table.h"
#include "base/aligned_buffer.h"
#include "models/sony/model21.h"
#include "models/sony/model22.h"
#include "models/sony/model23.h"
#include "pipeline/pixel_formats.h"
#include "sim/usb/profiles/model23_profile.h"
#include "sim/usb/profiles/sony_fpga_profile.h"
#include "sim/usb/usbsim.h"
#include "usb/frame_read.h"

namespace vandrel {
namespace {

// What the drivers ask of a pipeline, at 16 bits and the highest speed.
class BenchPipeline : public ModelPipeline {
  public:
    uint8_t* ResolutionByte() override { return &resolution_; }
    void SetResolutionIndex(uint8_t index) override { resolution_ = index; }
    uint16_t SpeedLevel() const override { return 3; }
    void StoreSpeedLevel(uint16_t) override {}
    bool SkipMode() const override { return false; }
    uint32_t CurrentExposureTime() const override { return 10000; }
    uint32_t DefaultExposureTime() const override { return 10000; }
    uint8_t DefaultPixelFormat() const override { return kFormatRaw12; }
    uint32_t GetGrabTimeout() const override { return 5000; }
    bool IsUshortPipeline() const override { return true; }
    HRESULT InitPipeLineStep1(uint8_t index) override { return resolution_ = index, S_OK; }
    HRESULT SetSpeed(uint16_t, bool) override { return S_OK; }
    HRESULT CallExpoProcTime() override { return S_OK; }
    HRESULT CallExpoProcGain() override { return S_OK; }
    void ReloadDefectsForRes() override {}
    HRESULT SetLightFrequency(uint8_t) override { return S_OK; }

  private:
    uint8_t resolution_ = 0;
};

// The model's USB 3 row of the model table.
const OrvixcamModelInfo* RowOf(modelids::Model model) {
    static const std::unique_ptr<ModelTable> table = [] {
        auto t = std::make_unique<ModelTable>();
        RegisterModelRows(*t);
        return t;
    }();
    const ModelEntry* entry = table->Match(kModelVendorId, modelids::Identity(model).usb3[0]);
    return entry ? &entry->info : nullptr;
}

template <class CModel>
void ReadFullFrames(benchmark::State& state, modelids::Model model,
                    std::shared_ptr<usbsim::CameraProfile> profile) {
    usbsim::Reset();
    const modelids::ModelIdentity& identity = modelids::Identity(model);
    usbsim::PlugSpec spec;
    spec.bus = 3;
    spec.address = 5;
    spec.productId = identity.usb3[0];
    spec.speed = LIBUSB_SPEED_SUPER;
    spec.profile = std::move(profile);
    usbsim::Device cam = usbsim::Plug(spec);
    cam.SetJournalling(false);

    BenchPipeline pipeline;
    const std::string id = "zx-3-5-1351-" + std::to_string(spec.productId);
    CModel device(id.c_str(), RowOf(model), nullptr, pipeline);
    if (device.OpenDevice() < 0 || device.StartCamera(0) < 0 || device.bStartStream() < 0) {
        state.SkipWithError("the camera did not start");
        return;
    }
    constexpr int32_t kWidth = 5440, kHeight = 3648;
    const uint32_t length = device.FrameReadOf(kWidth, kHeight, nullptr).frameBytes;
    AlignedBuffer data = AllocateAligned(length);
    AlignedBuffer copy = AllocateAligned(length);
    FrontBuffer frame;
    frame.data = data.get();
    frame.pixelFormat = kFormatRaw12;
    RunFlag running{1};
    auto read = [&] { return device.ReadFrameRecord(frame, kWidth, kHeight, nullptr, &running); };
    read();  // pages of both buffers faulted in
    std::memcpy(copy.get(), data.get(), length);

    using Clock = std::chrono::steady_clock;
    double oursNs = 0, bareNs = 0, copyNs = 0;
    uint64_t good = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        good += read() == kFrameComplete;
        const auto t1 = Clock::now();
        good += device.ReadFrame(data.get(), &running, device.TransferSize(), length, 5000) ==
                kFrameComplete;
        const auto t2 = Clock::now();
        std::memcpy(copy.get(), data.get(), length);
        benchmark::DoNotOptimize(copy.get());
        const auto t3 = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        copyNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
    }
    if (good != 2 * static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("a frame did not complete");
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_MB"] = length / 1e6;
    state.counters["ours_ms"] = oursNs / n / 1e6;
    state.counters["ref_ms"] = bareNs / n / 1e6;
    state.counters["copy_ms"] = copyNs / n / 1e6;
    state.counters["ratio"] = bareNs > 0 ? oursNs / bareNs : 0;
    state.counters["floor_ratio"] = copyNs > 0 ? oursNs / copyNs : 0;
    state.counters["frames/s"] = oursNs > 0 ? n / (oursNs / 1e9) : 0;
}

void BM_Model22FullFrame16Bit(benchmark::State& state) {
    ReadFullFrames<CModel22>(state, modelids::kModel22,
                             std::make_shared<usbsim::SonyFpgaProfile>(modelids::kModel22));
}
BENCHMARK(BM_Model22FullFrame16Bit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Model21FullFrame16BitStamped(benchmark::State& state) {
    ReadFullFrames<CModel21>(state, modelids::kModel21,
                             std::make_shared<usbsim::SonyFpgaProfile>(modelids::kModel21));
}
BENCHMARK(BM_Model21FullFrame16BitStamped)->Unit(benchmark::kMillisecond)->UseRealTime();

// Model23's frames carry a 68-byte trailer with the camera's stamps.
void BM_Model23FullFrame16BitStamped(benchmark::State& state) {
    ReadFullFrames<CModel23>(state, modelids::kModel23, std::make_shared<usbsim::Model23Profile>());
}
BENCHMARK(BM_Model23FullFrame16BitStamped)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vandrel
