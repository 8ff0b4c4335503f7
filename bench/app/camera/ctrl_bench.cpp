// The control panel on simulated USB cameras in the main window: a click on
// the camera's line until its first frame is shown, beside the bare library
// opening the same camera and pulling its first frame; the panel set-up of
// an open camera beside the dock bar rebuild it includes; the status tick
// beside the camera's four texts alone; and the every-frame time-lapse's
// save of a 1080p frame on the GUI thread beside QImage::save alone, with
// the save rate it sustains.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "bench_application.h"
#include "camera/base/lib_loader.h"
#include "camera/control/ctrl_panel.h"
#include "camera/usb/zx_ucamera.h"
#include "harness.h"
#include "panels/capture/auto_capture_dlg.h"
#include "panels/capture/save_panel.h"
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

// A 1080p live frame: the scene the image benchmarks use, as the camera
// wrapper hands a timed-capture frame over (RGB888, a deep copy).
const QImage& HdFrame() {
    static const QImage frame = [] {
        const std::vector<uint8_t>& bytes = SceneBytes({kFrameHd.width, kFrameHd.height * 3});
        return QImage(bytes.data(), kFrameHd.width, kFrameHd.height, kFrameHd.width * 3,
                      QImage::Format_RGB888)
            .copy();
    }();
    return frame;
}

// The saves alone on the GUI thread: no camera streams meanwhile, and the
// events an earlier benchmark left queued are handled before the clock runs.
void QuietGuiThread() {
    CloseLive();
    Spin(200);
}

// The time-lapse dialog's names: JPEG files numbered in a fresh folder.
void NameTimeLapseInto(const QString& folder) {
    SSParam params;
    params.imagePath = folder;
    Window().findChild<ZxAutoCaptureDlg*>()->savePanel()->setParams(params);
}

// One every-frame time-lapse image: the control panel's slot as the camera's
// signal reaches it (next name, watermark, write).
void SaveTimeLapseFrames(benchmark::State& state) {
    QuietGuiThread();
    QTemporaryDir folder;
    NameTimeLapseInto(folder.path());
    const QImage& frame = HdFrame();
    ZxCtrlPanel& panel = Panel();
    for (auto _ : state) panel.onImageAutoCaptured(frame);
}

void SaveWithQImage(benchmark::State& state) {
    QuietGuiThread();
    QTemporaryDir folder;
    const QImage& frame = HdFrame();
    int n = 0;
    for (auto _ : state)
        frame.save(folder.filePath(QStringLiteral("%1.jpg").arg(++n, 4, 10, QLatin1Char('0'))),
                   nullptr, 100);
}

// Frames a second kept up for `seconds`, each save waiting for the last.
template <typename Save>
double SustainedRate(double seconds, Save save) {
    QElapsedTimer clock;
    clock.start();
    int frames = 0;
    while (clock.elapsed() < seconds * 1000) {
        save(++frames);
        QApplication::processEvents();
    }
    return frames * 1000.0 / double(clock.elapsed());
}

std::string SustainedRateReport() {
    constexpr double kSeconds = 3.0;
    constexpr double kCameraFps = 50.0;
    QuietGuiThread();
    const QImage& frame = HdFrame();
    QTemporaryDir ours, plain;
    NameTimeLapseInto(ours.path());
    ZxCtrlPanel& panel = Panel();
    const double slot = SustainedRate(kSeconds, [&](int) { panel.onImageAutoCaptured(frame); });
    const double alone = SustainedRate(kSeconds, [&](int n) {
        frame.save(plain.filePath(QStringLiteral("%1.jpg").arg(n, 4, 10, QLatin1Char('0'))),
                   nullptr, 100);
    });
    const auto megabytesPerSecond = [](const QString& folder, double seconds) {
        qint64 bytes = 0;
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) bytes += file.size();
        return bytes / 1e6 / seconds;
    };
    QString text =
        QStringLiteral(
            "every-frame time-lapse, 1920x1080 JPEG (quality 100), %1 s each, GUI thread:\n")
            .arg(kSeconds, 0, 'f', 0);
    const struct {
        const char* what;
        double fps;
        QString folder;
    } rows[] = {{"control panel's save slot", slot, ours.path()},
                {"QImage::save alone", alone, plain.path()}};
    for (const auto& row : rows)
        text += QStringLiteral(
                    "  %1: %2 frames/s (%3 MB/s of files); at %4 fps the GUI thread saves %5% of "
                    "its time\n")
                    .arg(QLatin1String(row.what))
                    .arg(row.fps, 0, 'f', 1)
                    .arg(megabytesPerSecond(row.folder, kSeconds), 0, 'f', 1)
                    .arg(kCameraFps, 0, 'f', 0)
                    .arg(std::min(100.0, 100.0 * kCameraFps / row.fps), 0, 'f', 0);
    return text.toStdString();
}

VANDREL_ISP_BENCH(CtrlPanel) {
    for (const SimCamera* sim : {&kModel09, &kModel23}) {
        AddComparison(
            {"control panel: click to first frame shown", "library open + first frame pulled",
             sim->size, 3.0},
            [sim](benchmark::State& s) { ClickToFirstFrame(s, *sim); },
            [sim](benchmark::State& s) { LibraryFirstFrame(s, *sim); });
    }
    AddComparison(
        {"control panel: reConfigPanels + reSetParamRange", "dock bar rebuild alone", kModel09.size,
         0.0},
        [](benchmark::State& s) {
            OpenOnce(kModel09);
            for (auto _ : s) Panel().reConfigPanels();
        },
        [](benchmark::State& s) {
            OpenOnce(kModel09);
            for (auto _ : s) Window().reLayoutActions();
        });
    AddComparison(
        {"control panel: status tick", "the camera's four texts alone", kModel09.size, 0.0},
        [](benchmark::State& s) {
            OpenOnce(kModel09);
            ZxCtrlPanel& panel = Panel();
            for (auto _ : s) panel.onShowVideoInfo();
        },
        [](benchmark::State& s) {
            OpenOnce(kModel09);
            ZxCamera* camera = Panel().camera();
            for (auto _ : s) {
                QString texts[] = {camera->fpsInfo(), camera->tempInfo(true), camera->recordInfo(),
                                   camera->autoCapInfo()};
                benchmark::DoNotOptimize(texts);
            }
        });
    // Bytes: the frame read and about a byte a pixel of JPEG written.
    AddComparison(
        {"control panel: every-frame time-lapse save", "QImage::save alone", kFrameHd, 4.0},
        &SaveTimeLapseFrames, &SaveWithQImage);
    AddReport("every-frame time-lapse: sustained save rate", &SustainedRateReport);
}

}  // namespace
}  // namespace vandrel::bench
