// The live road of the drawing widget: present of a 1920 x 1080 frame of
// 24-bit rows beside a memcpy of the same bytes, and the heap allocations it
// makes per frame.
#include <QApplication>
#include <cstring>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "bench_application.h"
#include "files/raw_buffer.h"
#include "harness.h"
#include "views/present_widget.h"

namespace vandrel::bench {
namespace {

constexpr FrameSize kLiveFrame{1920, 1080};

size_t FrameBytes() {
    return static_cast<size_t>(rawRowBytes(kLiveFrame.width)) * kLiveFrame.height;
}

// A shown live widget on the offscreen platform, made once. It and the
// application live until the program ends: Qt's own statics are gone by the
// time static destructors would run.
ZxPresentWidget& LiveWidget() {
    static ZxPresentWidget* widget = [] {
        EnsureApplication();
        auto* w = new ZxPresentWidget(true);
        w->resize(960, 540);
        w->setInitSize(kLiveFrame.width, kLiveFrame.height);
        w->show();
        QApplication::processEvents();
        return w;
    }();
    return *widget;
}

const std::vector<uint8_t>& Frame() {
    return RandomBytes(FrameBytes(), 121);
}

VANDREL_ISP_BENCH(LivePresent) {
    AddComparison(
        {"present raw RGB24 frame", "memcpy of the frame", kLiveFrame, 6.0},
        [](benchmark::State& state) {
            ZxPresentWidget& widget = LiveWidget();
            const std::vector<uint8_t>& frame = Frame();
            for (auto _ : state) {
                widget.present(frame.data(), kLiveFrame.width, kLiveFrame.height);
                benchmark::ClobberMemory();
            }
            // Repaints merge while no event loop runs; let one happen.
            QApplication::processEvents();
        },
        [](benchmark::State& state) {
            const std::vector<uint8_t>& frame = Frame();
            std::vector<uint8_t> image(FrameBytes());
            for (auto _ : state) {
                std::memcpy(image.data(), frame.data(), frame.size());
                benchmark::ClobberMemory();
            }
        });
    AddReport("live present: heap allocations", [] {
        ZxPresentWidget& widget = LiveWidget();
        const std::vector<uint8_t>& frame = Frame();
        widget.present(frame.data(), kLiveFrame.width, kLiveFrame.height);  // warm
        QApplication::processEvents();
        constexpr int kFrames = 1000;
        StartCountingAllocations();
        for (int i = 0; i < kFrames; ++i)
            widget.present(frame.data(), kLiveFrame.width, kLiveFrame.height);
        const uint64_t allocations = StopCountingAllocations();
        return "present of " + std::to_string(kFrames) + " frames of " + kLiveFrame.Name() + ": " +
               std::to_string(allocations) + " allocations (" +
               std::to_string(double(allocations) / kFrames) + " per frame)\n";
    });
}

}  // namespace
}  // namespace vandrel::bench
