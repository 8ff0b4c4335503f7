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
#include "camera/ucamera_streaming.h"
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

constexpr FrameSize kHd{1920, 1080};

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
