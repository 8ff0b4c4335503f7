// Frame delivery through the C interface with the colour path at work: the
// simulated Model01 (colour, 4096 x 3286, about 13 megapixels) paced to 100
// frames/s, opened, started in pull mode and pulled in RGB24 with
// Vandrelcam_WaitImageV3 as a host would, the pipeline demosaicing every
// frame on its own threads. Beside the camera's own pace (the reference: a
// ratio of 1.00 keeps the frame rate) and the memory floor (raw sample read,
// three bytes written a pixel). Counters: frames lost (gaps in the camera's
// sequence numbers), allocations per frame anywhere in the program while
// frames flow (the per-frame path should make none), the raw depth taken.
// A second row pulls the same camera's raw frames: the road from the bus to
// the host without the colour path, i.e. what the bus, the grab and the pull
// copy leave for it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "api/library/library_init.h"
#include "harness.h"
#include "paced_profile.h"
#include "sim/usb/usbsim.h"
#include "support/counting_new.h"
#include "usb/model_ids.h"
#include "vandrelcam.h"

namespace vandrel::bench {
namespace {

constexpr FrameSize kModel01Frame{4096, 3286};
constexpr uint32_t kIntervalUs = 10000;  // 100 frames/s
constexpr int kThreads = 8;

uint32_t RowBytes24(uint32_t width) {
    return (width * 24 + 31) / 32 * 4;
}

// The camera plugged, opened and streaming in pull mode for one body call
// (opening a camera is no part of delivering its frames), closed and
// unplugged at its end.
class StreamingCamera {
  public:
    explicit StreamingCamera(bool raw) {
        // The library's threads start inside the scope and keep its cores.
        ThreadsScope scope(kThreads);
        // What the shared library does when it is loaded: the model table.
        static const bool loaded = (LibraryLoad(), true);
        (void)loaded;
        usbsim::Reset();
        usbsim::PlugSpec spec;
        spec.bus = 1;
        spec.address = 41;
        spec.productId = modelids::Identity(modelids::kModel01).usb2[0];
        spec.profile = std::make_shared<test::PacedProfile>(modelids::kModel01, kIntervalUs);
        device_ = usbsim::Plug(spec);
        device_.SetJournalling(false);
        OrvixcamDeviceV2 list[VANDRELCAM_MAX]{};
        if (Vandrelcam_EnumV2(list) != 1) return;
        handle_ = Vandrelcam_Open(list[0].id);
        if (!handle_) return;
        // The automatic exposure off: its register writes would bring the
        // bus's transfer records in among the frames.
        Vandrelcam_put_AutoExpoEnable(handle_, 0);
        // 12-bit raw where the camera gives it, else its 8 bits.
        rawBits_ = Vandrelcam_put_Option(handle_, VANDRELCAM_OPTION_BITDEPTH, 1) == S_OK ? 12 : 8;
        if (raw) Vandrelcam_put_Option(handle_, VANDRELCAM_OPTION_RAW, 1);
        image_.resize(size_t{RowBytes24(kModel01Frame.width)} * kModel01Frame.height);
        if (Vandrelcam_StartPullModeWithCallback(handle_, nullptr, nullptr) != S_OK) {
            Vandrelcam_Close(handle_);
            handle_ = nullptr;
        }
    }
    ~StreamingCamera() {
        if (handle_) {
            Vandrelcam_Stop(handle_);
            Vandrelcam_Close(handle_);
        }
        usbsim::Reset();
    }
    StreamingCamera(const StreamingCamera&) = delete;
    StreamingCamera& operator=(const StreamingCamera&) = delete;

    HVandrelcam handle() const { return handle_; }
    int rawBits() const { return rawBits_; }
    uint8_t* image() { return image_.data(); }

  private:
    usbsim::Device device_;
    HVandrelcam handle_ = nullptr;
    int rawBits_ = 8;
    std::vector<uint8_t> image_;
};

// Each iteration waits for the next frame and pulls it in RGB24 (or raw).
void PullBody(benchmark::State& state, bool raw) {
    StreamingCamera camera(raw);
    HVandrelcam h = camera.handle();
    if (!h) {
        state.SkipWithError("the simulated camera did not start");
        return;
    }
    uint8_t* image = camera.image();
    OrvixcamFrameInfoV3 info{};
    // The first frame sets where the sequence numbers start.
    if (Vandrelcam_WaitImageV3(h, 2000, image, 0, 24, 0, &info) != S_OK) {
        state.SkipWithError("no frame");
        return;
    }
    uint32_t lastSeq = info.seq, lost = 0, wrongSize = 0;
    test::allocations::count = 0;
    test::allocations::counting = true;
    for (auto _ : state) {
        if (Vandrelcam_WaitImageV3(h, 2000, image, 0, 24, 0, &info) != S_OK) {
            state.SkipWithError("no frame");
            break;
        }
        if (info.seq > lastSeq + 1) lost += info.seq - lastSeq - 1;
        lastSeq = info.seq;
        wrongSize += info.width != static_cast<unsigned>(kModel01Frame.width) ||
                     info.height != static_cast<unsigned>(kModel01Frame.height);
    }
    test::allocations::counting = false;
    const double frames = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["lost"] = lost;
    state.counters["wrong_size"] = wrongSize;
    state.counters["allocs_per_frame"] = static_cast<double>(test::allocations::count) / frames;
    state.counters["raw_bits"] = camera.rawBits();
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The camera's pace: one frame every interval.
void CameraPaceBody(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(kIntervalUs * 1e-6);
}

VANDREL_ISP_BENCH(ColourDelivery) {
    Comparison c{"C interface pull RGB24, Model01 at 100 frames/s", "the camera's pace",
                 kModel01Frame, 4.0};
    c.referenceManualTime = true;
    AddComparison(
        c, [](benchmark::State& s) { PullBody(s, false); }, CameraPaceBody);
    Comparison r{"C interface pull raw, Model01 at 100 frames/s", "the camera's pace",
                 kModel01Frame, 2.0};
    r.referenceManualTime = true;
    AddComparison(
        r, [](benchmark::State& s) { PullBody(s, true); }, CameraPaceBody);
}

}  // namespace
}  // namespace vandrel::bench
