#pragma once
// A simulated Model23 streaming into the main window's live view, for the
// benchmarks of the USB camera wrapper's frame road: the sensor's full size,
// or a region of it standing in for a smaller sensor.
#include <QApplication>
#include <QElapsedTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "bench_application.h"
#include "camera/base/lib_loader.h"
#include "camera/control/ctrl_panel.h"
#include "camera/usb/ucam_params.h"
#include "camera/usb/zx_ucamera.h"
#include "harness.h"
#include "shell/main_window.h"
#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/profiles/model23_profile.h"
#include "sim/usb/usbsim.h"
#include "usb/model_ids.h"

namespace vandrel::bench {

namespace usbsim = vandrel::usbsim;
namespace modelids = vandrel::modelids;

constexpr FrameSize kFull{5440, 3648};

inline MainWindow& Window() {
    return BenchMainWindow("bench_app_ucamera");
}

// The simulated camera a stream runs on.
struct SimSensor {
    modelids::Model model;
    bool usb3;
    std::function<std::shared_ptr<usbsim::CameraProfile>()> profile;
};

inline SimSensor Model23Sensor() {
    return {modelids::kModel23, true, [] { return std::make_shared<usbsim::Model23Profile>(); }};
}
// Model09: a USB 2 camera of 1280 x 960.
inline SimSensor Model09Sensor() {
    return {modelids::kModel09, false,
            [] { return std::make_shared<usbsim::DirectCmosProfile>(modelids::kModel09); }};
}

// A camera streaming into the live view; frames that wait to be pulled are
// counted on the library's thread, the road itself is run by the caller (or
// by the event loop when `live`). A Model23 streams at `size`, a region of
// its sensor, with the frame-rate limit such a sensor opens with.
class Streaming {
  public:
    Streaming(FrameSize size, bool live)
        : Streaming(Model23Sensor(), live, [size](HVandrelcam h) {
              if (size.width == kFull.width) return;
              g_lib->Vandrelcam_put_Roi(h, (kFull.width - size.width) / 2,
                                        (kFull.height - size.height) / 2, size.width, size.height);
              g_lib->Vandrelcam_put_Option(h, 17, ucamFrameRateLimit(size.width, size.height));
          }) {}
    // Another camera at its own size; `frameRate` (frames per second, 0 for
    // none) stands for the rate of the real camera, which the simulator does
    // not keep.
    Streaming(const SimSensor& sensor, bool live, int frameRate)
        : Streaming(sensor, live, [frameRate](HVandrelcam h) {
              if (frameRate > 0) g_lib->Vandrelcam_put_Option(h, 17, frameRate);
          }) {}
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
    Streaming(const SimSensor& sensor, bool live,
              const std::function<void(HVandrelcam)>& configure) {
        MainWindow& window = Window();
        usbsim::Reset();
        const auto& identity = modelids::Identity(sensor.model);
        usbsim::PlugSpec spec;
        spec.address = 9;
        spec.productId = sensor.usb3 ? identity.usb3[0] : identity.usb2[0];
        spec.speed = sensor.usb3 ? LIBUSB_SPEED_SUPER : LIBUSB_SPEED_HIGH;
        spec.profile = sensor.profile();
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
        configure(camera_->cameraHandle());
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
        // The view's canvas takes the stream's size from the first frames.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    usbsim::Device device_;
    ZxUCamera* camera_ = nullptr;
    std::atomic<int> waiting_{0};
};

}  // namespace vandrel::bench
