// The processing views' per-frame roads: a stitching result handled by the
// stitching widget on a canvas of 8 frames per side beside the same on one of
// 2 frames per side (the live stitching engine's own canvas behind both, the
// widget following the frame, so the visible region is copied every time),
// and the live-frame copies of the stitching widget and of the
// depth-of-field inset beside a memcpy of the frame, with the heap
// allocations each makes per frame.
#include <QApplication>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "bench_application.h"
#include "files/raw_buffer.h"
#include "fylmora/livestitch/zxprocessor.h"
#include "harness.h"
#include "processing/edf_widget.h"
#include "processing/stitch_processor_engine.h"
#include "processing/stitch_widget.h"

namespace vandrel::bench {
namespace {

constexpr FrameSize kStitchFrame{640, 480};
// The widget at scale 1: the region copied per result.
constexpr FrameSize kVisible{1000, 700};
constexpr FrameSize kLiveFrame{1920, 1080};

size_t RawBytes(FrameSize size) {
    return static_cast<size_t>(rawRowBytes(size.width)) * size.height;
}

void NoStitchReport(void*, void*, int, int, int, int, int, int, int, int,
                    fylmora::eFylmoraStitchQuality, float, int, int) {}
void NoStitchEvent(void*, fylmora::eFylmoraStitchEvent) {}

// A stitching widget in a run on a never-started engine's canvas of
// `framesPerSide` frames per side, the current frame in the middle.
struct StitchRun {
    explicit StitchRun(int framesPerSide)
        : canvas{kStitchFrame.width * framesPerSide, kStitchFrame.height * framesPerSide},
          processor(std::make_unique<fylmora::CZxProcessor>(
              kStitchFrame.width, kStitchFrame.height, canvas.width, canvas.height, 2,
              NoStitchReport, NoStitchEvent, nullptr, fylmora::FormatRgb24)),
          engine(std::make_unique<ZxProcessorEngine>(*processor)) {
        EnsureApplication();
        widget = std::make_unique<ZxStitchWidget>();
        widget->resize(kVisible.width, kVisible.height);
        widget->setInitSize(canvas.width, canvas.height);
        widget->installProcessor(engine.get());
        widget->setTrack(true);
        widget->show();
        QApplication::processEvents();
        Result();  // the first result makes the region image
    }
    ~StitchRun() {
        widget->installProcessor(nullptr);
        widget.reset();
    }
    void Result() {
        const int x = (canvas.width - kStitchFrame.width) / 2;
        const int y = (canvas.height - kStitchFrame.height) / 2;
        widget->present(&marker, canvas.width, canvas.height, kStitchFrame.width,
                        kStitchFrame.height, x, y, 1, 0.5f, 0, 0);
    }

    FrameSize canvas;
    std::unique_ptr<fylmora::CZxProcessor> processor;
    std::unique_ptr<ZxProcessorEngine> engine;
    std::unique_ptr<ZxStitchWidget> widget;
    int marker = 0;  // the result's data pointer: its pixels are read through the engine
};

void TimeResults(benchmark::State& state, int framesPerSide) {
    StitchRun run(framesPerSide);
    for (auto _ : state) {
        run.Result();
        benchmark::ClobberMemory();
    }
    QApplication::processEvents();
}

const std::vector<uint8_t>& LiveFrame() {
    return RandomBytes(RawBytes(kLiveFrame), 143);
}

// A run's stitching widget that has had its first result, for live frames.
ZxStitchWidget& LiveStitchWidget() {
    static StitchRun* run = new StitchRun(2);
    return *run->widget;
}

ZxEdfWidget& LiveEdfWidget() {
    static ZxEdfWidget* widget = [] {
        EnsureApplication();
        auto* w = new ZxEdfWidget(nullptr, PosBottomLeft);
        w->resize(960, 540);
        w->setInitSize(kLiveFrame.width, kLiveFrame.height);
        w->setProcessing(true);
        w->show();
        QApplication::processEvents();
        return w;
    }();
    return *widget;
}

void TimeMemcpy(benchmark::State& state) {
    const std::vector<uint8_t>& frame = LiveFrame();
    std::vector<uint8_t> image(frame.size());
    for (auto _ : state) {
        std::memcpy(image.data(), frame.data(), frame.size());
        benchmark::ClobberMemory();
    }
}

std::string CountAllocations(const std::string& what, void (*present)()) {
    present();  // warm: the image of this size exists
    QApplication::processEvents();
    constexpr int kFrames = 1000;
    StartCountingAllocations();
    for (int i = 0; i < kFrames; ++i) present();
    const uint64_t allocations = StopCountingAllocations();
    QApplication::processEvents();
    return what + " of " + std::to_string(kFrames) + " frames of " + kLiveFrame.Name() + ": " +
           std::to_string(allocations) + " allocations (" +
           std::to_string(double(allocations) / kFrames) + " per frame)\n";
}

// One live frame into each road.
void PresentToStitchWidget() {
    auto& frame = const_cast<std::vector<uint8_t>&>(LiveFrame());
    LiveStitchWidget().present(frame.data(), kLiveFrame.width, kLiveFrame.height);
}
void PresentToInset() {
    auto& frame = const_cast<std::vector<uint8_t>&>(LiveFrame());
    LiveEdfWidget().presentAddtionWidget(frame.data(), kLiveFrame.width, kLiveFrame.height);
}

void TimeLive(benchmark::State& state, void (*present)()) {
    present();  // the image of this size exists
    for (auto _ : state) {
        present();
        benchmark::ClobberMemory();
    }
    QApplication::processEvents();
}

VANDREL_ISP_BENCH(ProcessingViews) {
    AddComparison(
        {"stitch result, canvas of 8 x 8 frames", "the same, canvas of 2 x 2 frames", kVisible,
         6.0},
        [](benchmark::State& state) { TimeResults(state, 8); },
        [](benchmark::State& state) { TimeResults(state, 2); });
    AddComparison(
        {"stitch widget live frame", "memcpy of the frame", kLiveFrame, 6.0},
        [](benchmark::State& state) { TimeLive(state, PresentToStitchWidget); }, TimeMemcpy);
    AddComparison(
        {"depth-of-field inset live frame", "memcpy of the frame", kLiveFrame, 6.0},
        [](benchmark::State& state) { TimeLive(state, PresentToInset); }, TimeMemcpy);
    AddReport("processing views: heap allocations", [] {
        std::string report = CountAllocations("stitch widget live frames", PresentToStitchWidget);
        report += CountAllocations("depth-of-field inset live frames", PresentToInset);
        StitchRun run(8);
        constexpr int kResults = 200;
        StartCountingAllocations();
        for (int i = 0; i < kResults; ++i) run.Result();
        const uint64_t allocations = StopCountingAllocations();
        report += "stitch results on a canvas of 8 x 8 frames: " + std::to_string(kResults) +
                  " results, " + std::to_string(allocations) + " allocations (" +
                  std::to_string(double(allocations) / kResults) + " per result)\n";
        return report;
    });
}

}  // namespace
}  // namespace vandrel::bench
