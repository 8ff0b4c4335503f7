// The UVC camera wrapper's two halves of a frame at 1920 x 1080, on a
// simulated UVC camera shown in the main window's live view: the capture
// thread's share (BGRA -> RGB888 conversion, last-row copy, the hand-over's
// buffer swap and the posted call) beside cv::cvtColor(COLOR_BGRA2RGB) alone,
// and the GUI thread's frame road (the hand-over's swap, the bookkeeping and
// the live view's present) beside a memcpy of frames not in the cache.
#include <opencv2/imgproc.hpp>

#include <QApplication>
#include <QElapsedTimer>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_application.h"
#include "camera/base/lib_loader.h"
#include "camera/control/ctrl_panel.h"
#include "camera/uvc/uvc_generator_backend.h"
#include "camera/uvc/zx_scamera.h"
#include "cold_frame_copy.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "harness.h"
#include "shell/app_resources.h"
#include "shell/main_window.h"
#include "sim/usb/profiles/uvc_profile.h"
#include "sim/usb/usbsim.h"

namespace vandrel::bench {
namespace {

namespace usbsim = vandrel::usbsim;

constexpr FrameSize kHd{1920, 1080};
// Capture buffers pad their rows; the frame buffer pads to 4 bytes.
constexpr int kSourceBytesPerRow = 1920 * 4 + 64;
constexpr int kRgbBytesPerRow = (24 * 1920 + 31) / 32 * 4;

const std::vector<uint8_t>& Source() {
    return RandomBytes(static_cast<size_t>(kSourceBytesPerRow) * kHd.height, 17);
}

MainWindow& Window() {
    return BenchMainWindow("bench_app_scamera");
}

class NoDevices : public UvcDeviceSource {
  public:
    std::vector<UvcUsbDevice> list() override { return {}; }
    void setChangeListener(std::function<void()>) override {}
};

// A 1920 x 1080 UVC camera open in the live view. Its generator's capture
// is stopped once the view has its first frames, so that the benchmark's
// frames are the only ones the capture object hands on.
class UvcStreaming {
  public:
    UvcStreaming() {
        MainWindow& window = Window();
        usbsim::Reset();
        usbsim::UvcLayout layout;
        usbsim::UvcStreamFormat format;
        format.frames = {{1920, 1080, 333333}};
        layout.formats = {format};
        usbsim::PlugSpec spec;
        spec.bus = 4;
        spec.address = 9;
        spec.vendorId = 0xAA47;
        spec.productId = 0x2111;
        spec.profile = std::make_shared<usbsim::UvcProfile>(layout);
        device_ = usbsim::Plug(spec);
        device_.SetJournalling(false);
        factory_ = std::make_unique<ZXSCMOSCAMERAMAC>(
            std::make_unique<NoDevices>(), UvcPlatform{backend_, makeUvcLibusbTransport});
        ZxSCameraF::m_pSCam = factory_.get();
        auto camera = std::make_unique<ZxSCamera>(tagZXSCMOSDev{"aa472111", "Bench camera"});
        camera_ = camera.get();
        if (camera_->openDevice() != 0) qFatal("the simulated UVC camera did not open");
        window.findChild<ZxCtrlPanel*>()->openCamera(std::move(camera));
        if (window.curView()) window.curView()->fitWindow();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 10);
        camera_->device()->captureObject()->stopPreview();
        QApplication::processEvents();
    }
    ~UvcStreaming() {
        Window().findChild<ZxCtrlPanel*>()->closeCamera();
        ZxSCameraF::m_pSCam = nullptr;
        factory_.reset();
        usbsim::Reset();
    }

    // The capture thread's share of one frame.
    void capture(const UvcFrame& frame) { camera_->device()->captureObject()->onFrame(frame); }
    // The GUI thread's share: the posted call and the road it runs.
    void road() { QCoreApplication::sendPostedEvents(camera_, QEvent::MetaCall); }
    ZxSCamera& camera() { return *camera_; }

  private:
    UvcGeneratorBackend backend_;
    usbsim::Device device_;
    std::unique_ptr<ZXSCMOSCAMERAMAC> factory_;
    ZxSCamera* camera_ = nullptr;
};

UvcFrame SourceFrame() {
    return UvcFrame{Source().data(), kHd.width, kHd.height, kSourceBytesPerRow};
}

// The GUI thread does not take the frames here: each one changes places
// with the waiting one, so two buffers take turns as the conversion's
// target, as in the reference below.
void WorkerBench(benchmark::State& state) {
    UvcStreaming stream;
    const UvcFrame frame = SourceFrame();
    for (auto _ : state) {
        stream.capture(frame);
        benchmark::ClobberMemory();
    }
    stream.road();
    if (stream.camera().frameCount() == 0) state.SkipWithError("no frame reached the road");
}

void CvtColorBench(benchmark::State& state) {
    const std::vector<uint8_t>& src = Source();
    std::vector<uint8_t> dst[2];
    const cv::Mat in(kHd.height, kHd.width, CV_8UC4, const_cast<uint8_t*>(src.data()),
                     kSourceBytesPerRow);
    cv::Mat out[2];
    for (int i = 0; i < 2; ++i) {
        dst[i].resize(static_cast<size_t>(kRgbBytesPerRow) * kHd.height);
        out[i] = cv::Mat(kHd.height, kHd.width, CV_8UC3, dst[i].data(), kRgbBytesPerRow);
    }
    int turn = 0;
    for (auto _ : state) {
        cv::cvtColor(in, out[turn], cv::COLOR_BGRA2RGB);
        turn ^= 1;
        benchmark::ClobberMemory();
    }
}

void RoadBench(benchmark::State& state) {
    UvcStreaming stream;
    const UvcFrame frame = SourceFrame();
    const quint32 before = stream.camera().frameCount();
    for (auto _ : state) {
        state.PauseTiming();
        stream.capture(frame);
        state.ResumeTiming();
        stream.road();
    }
    if (stream.camera().frameCount() == before) state.SkipWithError("no frame reached the road");
}

void MemcpyBench(benchmark::State& state) {
    CopyFramesNotInCache(state, static_cast<size_t>(kRgbBytesPerRow) * kHd.height);
}

VANDREL_ISP_BENCH(SCameraFrames) {
    // Capture side: 4 bytes read and 3 written by the conversion; the
    // hand-over swaps buffers.
    AddComparison({"UVC capture thread (convert, hand-over)",
                   "cv::cvtColor COLOR_BGRA2RGB, 2 targets", kHd, 7.0},
                  WorkerBench, CvtColorBench);
    // GUI side: the present reads the frame and writes the view's image.
    AddComparison(
        {"UVC GUI frame road (swap, bookkeeping, present)", "memcpy of the frame buffer", kHd, 6.0},
        RoadBench, MemcpyBench);
}

}  // namespace
}  // namespace vandrel::bench
