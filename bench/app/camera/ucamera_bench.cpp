// The USB camera wrapper's frame road on the GUI thread, on a simulated
// Model23 in the main window's live view: the size query, the pull into the
// wrapper's buffer, the bookkeeping and the live view's present of one
// frame, beside a memcpy of the frame buffer; the heap allocations of the
// road in the steady state; and the rate the view shows beside the
// camera's own, at 1920 x 1080 (a region of the sensor) and at the full
// 5440 x 3648.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "bench_application.h"
#include "camera/base/lib_loader.h"
#include "camera/control/ctrl_panel.h"
#include "camera/usb/ucam_params.h"
#include "camera/usb/zx_ucamera.h"
#include "cold_frame_copy.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "harness.h"
#include "shell/app_resources.h"
#include "shell/main_window.h"
#include "sim/usb/profiles/model23_profile.h"
#include "sim/usb/usbsim.h"
#include "usb/model_ids.h"

namespace vandrel::bench {
namespace {

namespace usbsim = vandrel::usbsim;
namespace modelids = vandrel::modelids;

constexpr FrameSize kHd{1920, 1080};
constexpr FrameSize kFull{5440, 3648};

MainWindow& Window() {
    return BenchMainWindow("bench_app_ucamera");
}

// A Model23 streaming at `size` into the live view; frames that wait to be
// pulled are counted on the library's thread, the road itself is run by the
// caller (or by the event loop when `live`).
class Streaming {
  public:
    Streaming(FrameSize size, bool live) {
        MainWindow& window = Window();
        usbsim::Reset();
        const auto& identity = modelids::Identity(modelids::kModel23);
        usbsim::PlugSpec spec;
        spec.address = 9;
        spec.productId = identity.usb3[0];
        spec.speed = LIBUSB_SPEED_SUPER;
        spec.profile = std::make_shared<usbsim::Model23Profile>();
        device_ = usbsim::Plug(spec);
        device_.SetJournalling(false);
        std::vector<OrvixcamDeviceV2> devices(VANDRELCAM_MAX);
        g_lib->DllEnumCamera(devices.data());
        auto camera = std::make_unique<ZxUCamera>(devices[0]);
        camera_ = camera.get();
        {
            // The library's stream threads get cores of their own, as in the
            // program; the GUI thread's road is timed on its one core.
            ThreadsScope threads(4);
            camera_->openDevice();
        }
        camera_->onAutoExpStateChanged(0);
        camera_->onExpTimeValueChanged(2000);
        // A region stands in for a sensor of that size, with the frame-rate
        // limit such a sensor opens with.
        if (size.width != kFull.width) {
            g_lib->Vandrelcam_put_Roi(camera_->cameraHandle(), (kFull.width - size.width) / 2,
                                      (kFull.height - size.height) / 2, size.width, size.height);
            g_lib->Vandrelcam_put_Option(camera_->cameraHandle(), 17,
                                         ucamFrameRateLimit(size.width, size.height));
        }
        if (!live) {
            QObject::disconnect(camera_, &ZxUCamera::eventOccurred, camera_,
                                &ZxUCamera::onEventCome);
            QObject::connect(
                camera_, &ZxUCamera::eventOccurred, camera_,
                [this](uint event, uint) {
                    if (event == VANDRELCAM_EVENT_IMAGE) waiting_.fetch_add(1);
                },
                Qt::DirectConnection);
        }
        window.findChild<ZxCtrlPanel*>()->openCamera(std::move(camera));
        if (window.curView()) window.curView()->fitWindow();
        // The view's canvas takes the region's size from the first frames.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ~Streaming() {
        Window().findChild<ZxCtrlPanel*>()->closeCamera();
        usbsim::Reset();
    }

    // Waits (untimed) until a frame waits, then runs the road for it.
    bool nextFrame(benchmark::State* state) {
        if (state) state->PauseTiming();
        const bool ready = waitForFrame();
        if (state) state->ResumeTiming();
        if (ready) runRoad();
        return ready;
    }
    // True once a frame waits to be pulled (at most 5 s).
    bool waitForFrame() {
        QElapsedTimer clock;
        clock.start();
        while (waiting_.load() == 0)
            if (clock.elapsed() > 5000) return false;
        return true;
    }
    // The GUI thread's handling of one frame event.
    void runRoad() {
        waiting_.fetch_sub(1);
        camera_->onEventCome(VANDRELCAM_EVENT_IMAGE, 0);
    }
    ZxUCamera& camera() { return *camera_; }

  private:
    usbsim::Device device_;
    ZxUCamera* camera_ = nullptr;
    std::atomic<int> waiting_{0};
};

void RoadBench(benchmark::State& state, FrameSize size) {
    Streaming stream(size, false);
    for (auto _ : state)
        if (!stream.nextFrame(&state)) {
            state.SkipWithError("no frame within 5 s");
            break;
        }
}

void MemcpyBench(benchmark::State& state, FrameSize size) {
    CopyFramesNotInCache(state, static_cast<size_t>((size.width * 24 + 31) / 32 * 4) * size.height);
}

std::string RatesReport(FrameSize size, int seconds) {
    Streaming stream(size, true);
    ZxUCamera& cam = stream.camera();
    const unsigned before = cam.shownFrameCount();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double shown = (cam.shownFrameCount() - before) / (clock.elapsed() / 1000.0);
    int limit = 0;
    g_lib->Vandrelcam_get_Option(cam.cameraHandle(), 17, &limit);
    char text[200];
    snprintf(text, sizeof text, "%dx%d: the view showed %.1f frames/s; the camera's limit is %d",
             cam.width(), cam.height(), shown, limit);
    return text;
}

VANDREL_ISP_BENCH(UCameraFrameRoad) {
    for (FrameSize size : {kHd, kFull}) {
        AddComparison(
            {"USB camera frame road (pull, bookkeeping, present)", "memcpy of the frame buffer",
             size, 6.0},
            [size](benchmark::State& s) { RoadBench(s, size); },
            [size](benchmark::State& s) { MemcpyBench(s, size); });
    }
    AddReport("USB camera frame road: heap allocations", [] {
        Streaming stream(kHd, false);
        for (int i = 0; i < 20; ++i) stream.nextFrame(nullptr);  // warm
        constexpr int kFrames = 200;
        int done = 0;
        uint64_t allocations = 0;
        // Counted only while the road runs; another thread's allocation in
        // that time counts too.
        for (; done < kFrames; ++done) {
            if (!stream.waitForFrame()) break;
            StartCountingAllocations();
            stream.runRoad();
            allocations += StopCountingAllocations();
        }
        return std::to_string(done) + " frames of " + kHd.Name() + ": " +
               std::to_string(allocations) + " heap allocations while the road ran";
    });
    AddReport("USB camera frame road: shown rate",
              [] { return RatesReport(kHd, 4) + "\n" + RatesReport(kFull, 4); });
}

}  // namespace
}  // namespace vandrel::bench
