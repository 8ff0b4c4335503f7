// Every-frame time lapse on a 1280 x 960 camera (the simulated Model09 at
// its full rate, 30 frames/s): the GUI thread's frame road while a series
// hands every frame to the save queue, beside the same road with no series;
// and over live runs at that rate and with a limit of three times it, frames
// saved / frames delivered and the live view's frame period with the series
// beside it without.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <string>

#include "camera/ucamera_streaming.h"
#include "harness.h"
#include "panels/capture/auto_capture_dlg.h"
#include "panels/capture/save_panel.h"

namespace vandrel::bench {
namespace {

constexpr FrameSize kLapse{1280, 960};
constexpr int kFullRate = 30;  // Model09's rate at 1280 x 960

ZxCtrlPanel& Panel() {
    return *Window().findChild<ZxCtrlPanel*>();
}

// The save queue's workers on up to eight cores the program was given, the
// GUI thread's timing core left out: in the program the system keeps them
// off the GUI thread's core, here the timing core is pinned.
void QueueOnOwnCores() {
    cpu_set_t timing;
    CPU_ZERO(&timing);
    sched_getaffinity(0, sizeof timing, &timing);
    ThreadsScope threads(9);
    cpu_set_t workers;
    CPU_ZERO(&workers);
    sched_getaffinity(0, sizeof workers, &workers);
    if (CPU_COUNT(&workers) > CPU_COUNT(&timing)) {
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &timing)) CPU_CLR(c, &workers);
        sched_setaffinity(0, sizeof workers, &workers);
    }
    Panel().setSaveQueue(&ZxCtrlPanel::writeTimedCaptureImage, ZxSaveQueue::defaultLimits());
}

// The main window's time lapse started as a person starts it: every frame,
// no count, JPEG files into `folder`.
void StartEveryFrameSeries(const QString& folder) {
    QTimer::singleShot(0, [folder] {
        auto* dialog = qobject_cast<ZxAutoCaptureDlg*>(QApplication::activeModalWidget());
        if (!dialog) return;
        SSParam params;
        params.imagePath = folder;
        dialog->savePanel()->setParams(params);
        dialog->everyFrameChoice()->setChecked(true);
        dialog->countSwitch()->setChecked(false);
        dialog->accept();
    });
    Window().onAutoCap();
}

void StopSeries() {
    ZxCamera* camera = Panel().camera();
    if (camera && camera->isAutoCapture()) Window().onAutoCap();
}

void RoadBench(benchmark::State& state, bool series) {
    QueueOnOwnCores();
    Streaming stream(Model09Sensor(), false, kFullRate);
    QTemporaryDir folder;
    if (series) StartEveryFrameSeries(folder.path());
    for (auto _ : state)
        if (!stream.nextFrame(&state)) {
            state.SkipWithError("no frame within 5 s");
            break;
        }
    StopSeries();
    Panel().saveQueue().waitIdle();
}

// Milliseconds between the frames the live view showed over `seconds`.
double FramePeriodMs(ZxUCamera& camera, int seconds) {
    const unsigned before = camera.shownFrameCount();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    const unsigned shown = camera.shownFrameCount() - before;
    return shown ? double(clock.elapsed()) / shown : 0.0;
}

std::string SeriesReport(int frameRate, int seconds) {
    QueueOnOwnCores();
    Streaming stream(Model09Sensor(), true, frameRate);
    ZxUCamera& camera = stream.camera();
    const double plain = FramePeriodMs(camera, seconds);
    QTemporaryDir folder;
    int delivered = 0;
    QObject::connect(&camera, &ZxCamera::imageAutoCaptured, &camera,
                     [&](const QImage& image) { delivered += !image.isNull(); });
    StartEveryFrameSeries(folder.path());
    const double lapse = FramePeriodMs(camera, seconds);
    StopSeries();
    Panel().saveQueue().waitIdle();
    const int saved = QDir(folder.path()).entryList(QDir::Files).size();
    const int dropped = Panel().autoCapDropped();
    char text[400];
    snprintf(text, sizeof text,
             "%s, limit %d frames/s, every frame as JPEG for %d s: %d delivered, %d saved (saved / "
             "delivered %.3f), %d dropped, %d workers; the live view's frame period %.2f ms "
             "without the series, %.2f ms with it (ratio %.3f)",
             kLapse.Name().c_str(), frameRate, seconds, delivered, saved,
             delivered ? double(saved) / delivered : 0.0, dropped,
             Panel().saveQueue().limits().workers, plain, lapse, plain > 0 ? lapse / plain : 0.0);
    return text;
}

VANDREL_ISP_BENCH(EveryFrameTimeLapse) {
    AddComparison(
        {"USB camera frame road with an every-frame series", "the road with no series", kLapse,
         6.0},
        [](benchmark::State& s) { RoadBench(s, true); },
        [](benchmark::State& s) { RoadBench(s, false); });
    AddReport("Every-frame time lapse: frames saved and the view's period",
              [] { return SeriesReport(kFullRate, 8) + "\n" + SeriesReport(3 * kFullRate, 8); });
}

}  // namespace
}  // namespace vandrel::bench
