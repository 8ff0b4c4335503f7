// The UVC camera's Motion-JPEG road at 1920 x 1080, on a simulated V4L2
// camera shown in the main window's live view: a frame as the camera sends
// it (without Huffman tables) decoded into the wrapper's RGB frame buffer
// and handed over (the capture thread's share), beside tjDecompress2 of the
// same frame into a buffer of the same rows; and the heap allocations of
// both per frame once the first frame is done (on the thread that decodes:
// the program's other threads allocate on their own schedules).
#include <turbojpeg.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "bench_application.h"
#include "camera/base/bitmap_header.h"
#include "camera/control/ctrl_panel.h"
#include "camera/uvc/zx_scamera.h"
#include "camera/uvc/zx_scmos_factory.h"
#include "harness.h"
#include "shell/main_window.h"
#include "sim/v4l2/v4l2sim.h"

namespace vandrel::bench {
namespace {

namespace v4l2sim = vandrel::v4l2sim;

constexpr FrameSize kHd{1920, 1080};
constexpr int kRgbBytesPerRow = frameRowBytes(1920);
constexpr int kCountedFrames = 200;

const std::vector<uint8_t>& Frame() {
    static const std::vector<uint8_t> frame = v4l2sim::SceneJpeg(kHd.width, kHd.height);
    return frame;
}

UvcFrame MjpegFrame() {
    return UvcFrame{Frame().data(), kHd.width, kHd.height, 0, UvcPixels::Mjpeg, Frame().size()};
}

// A 1920 x 1080 Motion-JPEG camera of the simulated V4L2 device open in the
// live view through the program's own factory. Its capture is stopped once
// the view has its first frames, so the benchmark's frames are the only
// ones the capture object hands on.
class MjpegStreaming {
  public:
    MjpegStreaming() {
        MainWindow& window = BenchMainWindow("bench_app_scamera");
        v4l2sim::Reset();
        v4l2sim::CameraSpec spec;
        spec.formats = {{v4l2sim::Pixels::kMjpeg, 1920, 1080}};
        camera_ = v4l2sim::Plug(spec);
        // The program's factory over V4L2, this road's own.
        factory_ = std::make_unique<ZXSCMOSCAMERAMAC>();
        ZxSCameraF::m_pSCam = factory_.get();
        auto wrapper = std::make_unique<ZxSCamera>(tagZXSCMOSDev{"0547ab01", "Bench camera"});
        wrapper_ = wrapper.get();
        if (wrapper_->openDevice() != 0) qFatal("the simulated V4L2 camera did not open");
        window.findChild<ZxCtrlPanel*>()->openCamera(std::move(wrapper));
        // The view's first frames, however loaded the machine.
        QElapsedTimer clock;
        clock.start();
        while (wrapper_->frameCount() < 3 && clock.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        if (wrapper_->frameCount() == 0) qFatal("the simulated V4L2 camera sent no frame");
        wrapper_->device()->captureObject()->stopPreview();
        QApplication::processEvents();
    }
    ~MjpegStreaming() {
        BenchMainWindow("bench_app_scamera").findChild<ZxCtrlPanel*>()->closeCamera();
        ZxSCameraF::m_pSCam = nullptr;
        factory_.reset();
        v4l2sim::Reset();
    }

    // The capture thread's share of one frame.
    void capture(const UvcFrame& frame) { wrapper_->device()->captureObject()->onFrame(frame); }
    ZxSCamera& camera() { return *wrapper_; }

  private:
    v4l2sim::Camera camera_;
    std::unique_ptr<ZXSCMOSCAMERAMAC> factory_;
    ZxSCamera* wrapper_ = nullptr;
};

void OursBench(benchmark::State& state) {
    MjpegStreaming stream;
    const UvcFrame frame = MjpegFrame();
    for (auto _ : state) {
        stream.capture(frame);
        benchmark::ClobberMemory();
    }
    QCoreApplication::sendPostedEvents(&stream.camera(), QEvent::MetaCall);
    if (stream.camera().frameCount() == 0) state.SkipWithError("no frame reached the road");
}

// The same frame, decoded by libturbojpeg alone into rows of the same length.
void TurboJpegBench(benchmark::State& state) {
    const std::vector<uint8_t>& jpeg = Frame();
    std::vector<uint8_t> rgb(size_t(kRgbBytesPerRow) * kHd.height);
    tjhandle handle = tjInitDecompress();
    for (auto _ : state) {
        if (tjDecompress2(handle, jpeg.data(), jpeg.size(), rgb.data(), kHd.width, kRgbBytesPerRow,
                          kHd.height, TJPF_RGB, 0) != 0)
            state.SkipWithError(tjGetErrorStr2(handle));
        benchmark::ClobberMemory();
    }
    tjDestroy(handle);
}

std::string AllocationsReport() {
    uint64_t ours = 0, reference = 0;
    {
        MjpegStreaming stream;
        const UvcFrame frame = MjpegFrame();
        stream.capture(frame);  // the first frame sizes what is kept
        StartCountingAllocationsOnThisThread();
        for (int i = 0; i < kCountedFrames; ++i) stream.capture(frame);
        ours = StopCountingAllocations();
    }
    const std::vector<uint8_t>& jpeg = Frame();
    std::vector<uint8_t> rgb(size_t(kRgbBytesPerRow) * kHd.height);
    tjhandle handle = tjInitDecompress();
    tjDecompress2(handle, jpeg.data(), jpeg.size(), rgb.data(), kHd.width, kRgbBytesPerRow,
                  kHd.height, TJPF_RGB, 0);
    StartCountingAllocationsOnThisThread();
    for (int i = 0; i < kCountedFrames; ++i)
        tjDecompress2(handle, jpeg.data(), jpeg.size(), rgb.data(), kHd.width, kRgbBytesPerRow,
                      kHd.height, TJPF_RGB, 0);
    reference = StopCountingAllocations();
    tjDestroy(handle);
    char text[240];
    std::snprintf(text, sizeof text,
                  "%d frames of %s after the first: ours %.2f heap allocations a frame (decode "
                  "and hand-over), tjDecompress2 %.2f",
                  kCountedFrames, kHd.Name().c_str(), double(ours) / kCountedFrames,
                  double(reference) / kCountedFrames);
    return text;
}

VANDREL_ISP_BENCH(SCameraMjpeg) {
    // The decode writes 3 bytes a pixel and reads the compressed frame.
    const double bytesPerPixel = 3.0 + double(Frame().size()) / kHd.Pixels();
    AddComparison({"UVC Motion-JPEG frame into the RGB buffer", "tjDecompress2 into a buffer", kHd,
                   bytesPerPixel},
                  OursBench, TurboJpegBench);
    AddReport("UVC Motion-JPEG frames: heap allocations", AllocationsReport);
}

}  // namespace
}  // namespace vandrel::bench
