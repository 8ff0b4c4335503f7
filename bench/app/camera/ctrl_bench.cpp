// The control panel on simulated USB cameras in the main window: a click on
// the camera's line until its first frame is shown, beside the bare library
// opening the same camera and pulling its first frame; the panel set-up of
// an open camera beside the dock bar rebuild it includes; and the status
// tick beside the camera's four texts alone.
#include <QApplication>
#include <QElapsedTimer>
#include <memory>
#include <string>
#include <vector>

#include "camera/ctrl_panel.h"
#include "camera/lib_loader.h"
#include "camera/zx_ucamera.h"
#include "bench_application.h"
#include "harness.h"
#include "shell/main_window.h"
#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/profiles/model23_profile.h"
#include "sim/usb/usbsim.h"
#include "usb/model_ids.h"

namespace vandrel::bench {
namespace {

namespace usbsim = vandrel::usbsim;
namespace modelids = vandrel::modelids;

MainWindow& Window() {
    return BenchMainWindow("bench_app_ctrl");
}

ZxCtrlPanel& Panel() {
    return *Window().findChild<ZxCtrlPanel*>();
}

void Spin(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct SimCamera {
    modelids::Model model;
    FrameSize size;
};
const SimCamera kModel09{modelids::kModel09, {1280, 960}};
const SimCamera kModel23{modelids::kModel23, {5440, 3648}};

// One camera of the model on the bus, listed by the control panel.
void PlugOnly(const SimCamera& sim) {
    Window();
    usbsim::Reset();
    const auto& identity = modelids::Identity(sim.model);
    usbsim::PlugSpec spec;
    spec.address = 9;
    const bool usb3 = sim.model == modelids::kModel23;
    spec.productId = usb3 ? identity.usb3[0] : identity.usb2[0];
    spec.speed = usb3 ? LIBUSB_SPEED_SUPER : LIBUSB_SPEED_HIGH;
    if (usb3)
        spec.profile = std::make_shared<usbsim::Model23Profile>();
    else
        spec.profile = std::make_shared<usbsim::DirectCmosProfile>(sim.model);
    usbsim::Plug(spec).SetJournalling(false);
    emit Panel().eventHotPlug();
    QApplication::processEvents();
}

ZxCtrlCamEntry UsbEntry() {
    for (const ZxCtrlCamEntry& entry : Panel().camEntries())
        if (entry.type == CamEntryUsb) return entry;
    return {};
}

// Closes the open camera as closing its tab does, untimed.
void CloseLive() {
    if (ZxView* live = Window().videoView()) live->closeView(false);
    Panel().closeDevice();
    QApplication::processEvents();
}

bool FirstFrameShown(int limitMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        auto* camera = qobject_cast<ZxUCamera*>(Panel().camera());
        if (camera && camera->shownFrameCount() > 0) return true;
        if (clock.elapsed() > limitMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

void ClickToFirstFrame(benchmark::State& state, const SimCamera& sim) {
    PlugOnly(sim);
    for (auto _ : state) {
        Panel().onCamClicked(UsbEntry());
        if (!FirstFrameShown(5000)) state.SkipWithError("no frame within 5 s");
        state.PauseTiming();
        CloseLive();
        state.ResumeTiming();
    }
    usbsim::Reset();
}

// The library alone: open, start pulling, the first frame pulled, close
// (the close untimed).
void LibraryFirstFrame(benchmark::State& state, const SimCamera& sim) {
    PlugOnly(sim);
    std::vector<OrvixcamDeviceV2> devices(VANDRELCAM_MAX);
    g_lib->DllEnumCamera(devices.data());
    std::vector<uint8_t> frame(size_t(sim.size.width) * sim.size.height * 3 + 4096);
    for (auto _ : state) {
        HVandrelcam h = g_lib->Vandrelcam_Open(devices[0].id);
        g_lib->Vandrelcam_StartPullModeWithCallback(h, nullptr, nullptr);
        unsigned w = 0, hgt = 0;
        QElapsedTimer clock;
        clock.start();
        while (g_lib->Vandrelcam_PullImage(h, frame.data(), 24, &w, &hgt) < 0 &&
               clock.elapsed() < 5000) {
        }
        state.PauseTiming();
        g_lib->Vandrelcam_Close(h);
        state.ResumeTiming();
    }
    usbsim::Reset();
}

// An open camera for the set-up and the tick, kept across their runs.
void OpenOnce(const SimCamera& sim) {
    static bool open = false;
    if (open && Panel().camera()) return;
    PlugOnly(sim);
    Panel().onCamClicked(UsbEntry());
    FirstFrameShown(5000);
    Spin(200);
    open = true;
}

VANDREL_ISP_BENCH(CtrlPanel) {
    for (const SimCamera* sim : {&kModel09, &kModel23}) {
        AddComparison(
            {"control panel: click to first frame shown", "library open + first frame pulled",
             sim->size, 3.0},
            [sim](benchmark::State& s) { ClickToFirstFrame(s, *sim); },
            [sim](benchmark::State& s) { LibraryFirstFrame(s, *sim); });
    }
    AddComparison({"control panel: reConfigPanels + reSetParamRange", "dock bar rebuild alone",
                   kModel09.size, 0.0},
                  [](benchmark::State& s) {
                      OpenOnce(kModel09);
                      for (auto _ : s) Panel().reConfigPanels();
                  },
                  [](benchmark::State& s) {
                      OpenOnce(kModel09);
                      for (auto _ : s) Window().reLayoutActions();
                  });
    AddComparison({"control panel: status tick", "the camera's four texts alone", kModel09.size,
                   0.0},
                  [](benchmark::State& s) {
                      OpenOnce(kModel09);
                      ZxCtrlPanel& panel = Panel();
                      for (auto _ : s) panel.onShowVideoInfo();
                  },
                  [](benchmark::State& s) {
                      OpenOnce(kModel09);
                      ZxCamera* camera = Panel().camera();
                      for (auto _ : s) {
                          QString texts[] = {camera->fpsInfo(), camera->tempInfo(true),
                                             camera->recordInfo(), camera->autoCapInfo()};
                          benchmark::DoNotOptimize(texts);
                      }
                  });
}

}  // namespace
}  // namespace vandrel::bench
