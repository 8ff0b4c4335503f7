// Trigger mode of the USB camera on trigger-capable simulated cameras:
// Model23 counts frames itself and has I/O lines, Model22 does neither, so
// its runs are repeated by the wrapper's timer.
#include <QSignalSpy>

#include "camera/control/ctrl_panel.h"
#include "camera/usb/ucam_params.h"
#include "shell/main_window.h"
#include "tests/app/camera/usb/zx_ucamera_fixture.h"
#include "tests/app/support/screenshot_support.h"

namespace ucamtest {
namespace {

class UcamTriggerTest : public UcamTest {
  protected:
    ZxUCamera& openInTriggerMode(modelids::Model m) {
        ZxUCamera& cam = open(m);
        cam.curParams.triggerTime.value = 10000;  // 10 ms a frame
        cam.onCaptureModeChanged(false);
        return cam;
    }
    int triggerCalls(qint64 from) const {
        return int(LibraryTrace::instance().linesSince(from, "Vandrelcam_Trigger").size());
    }
};

TEST_F(UcamTriggerTest, TriggerModeSwitchesTheCamerasOptions) {
    ZxUCamera& cam = openInTriggerMode(modelids::kModel23);
    EXPECT_EQ(cam.triggerModeValue(), 1);
    EXPECT_EQ(option(ucam::kOptTrigger), 1);  // software: no external bit
    EXPECT_EQ(option(ucam::kOptFrameRate), 0);
    int on = 1;
    g_lib->Vandrelcam_get_AutoExpoEnable(h(), &on);
    EXPECT_EQ(on, 0);
    cam.onCaptureModeChanged(true);
    EXPECT_EQ(cam.triggerModeValue(), 0);
    EXPECT_EQ(option(ucam::kOptTrigger), 0);
    EXPECT_EQ(option(ucam::kOptFrameRate), ucamFrameRateLimit(cam.width(), cam.height()));
}

// In the live view: the trigger's frame is shown, and nothing after it.
TEST_F(UcamTriggerTest, SingleGivesOneFrameInTheLiveViewAndEndsTheRun) {
    MainWindow window(nullptr);
    window.resize(1000, 800);
    plug(modelids::kModel23);
    auto owned = std::make_unique<ZxUCamera>(enumerated());
    ZxUCamera& cam = *owned;
    QObject::connect(&cam, &ZxCamera::sendEvent,
                     [this](eEvent e, int v) { events.emplace_back(int(e), v); });
    ASSERT_EQ(cam.openDevice(), 0);
    ZxCtrlPanel* panel = MainWindowTestAccess::ctrlPanel(window);
    panel->openCamera(std::move(owned));
    cam.curParams.triggerTime.value = 10000;
    cam.onCaptureModeChanged(false);
    spin(300);
    const unsigned before = cam.shownFrameCount();
    events.clear();
    cam.onEventTrigger(TriggerSingle);
    ASSERT_TRUE(waitFor([&] { return !eventsOf(EventTriggerFinished).empty(); }));
    spin(500);
    EXPECT_EQ(cam.shownFrameCount(), before + 1);
    EXPECT_EQ(eventsOf(EventTriggerFinished).size(), 1u);
    const uchar* data = cam.frameData();
    EXPECT_NE(std::count(data, data + cam.frameBytes(), uchar(0)), long(cam.frameBytes()));
    ASSERT_NE(window.curView(), nullptr);
    window.curView()->fitWindow();
    APPTEST_SHOOT(window, "ucamera_trigger_single.png");
    panel->closeCamera();
}

TEST_F(UcamTriggerTest, ACountingCameraRunsItsSequenceAndLoop) {
    ZxUCamera& cam = openInTriggerMode(modelids::kModel23);
    ASSERT_TRUE(cam.curParams.triggerNumber.enabled);
    cam.onTriggerNumberChanged(3);
    QSignalSpy frames(&cam, &ZxCamera::multiTriggerd);
    const qint64 from = LibraryTrace::instance().mark();
    cam.onEventTrigger(TriggerSequence);
    const auto lines = LibraryTrace::instance().linesSince(from, "Vandrelcam_Trigger");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(", 3)")) << lines[0].constData();
    ASSERT_TRUE(waitFor([&] { return !eventsOf(EventTriggerFinished).empty(); }));
    EXPECT_EQ(frames.count(), 3);
    EXPECT_FALSE(cam.triggerTimerRunning());
    // Loop: frames keep coming until stopped.
    const unsigned before = cam.shownFrameCount();
    cam.onEventTrigger(TriggerLoop);
    ASSERT_TRUE(waitFor([&] { return cam.shownFrameCount() >= before + 4; }));
    const qint64 stop = LibraryTrace::instance().mark();
    cam.onEventTrigger(TriggerStop);
    const auto stops = LibraryTrace::instance().linesSince(stop, "Vandrelcam_Trigger");
    ASSERT_EQ(stops.size(), 1);
    EXPECT_TRUE(stops[0].endsWith(", 0)")) << stops[0].constData();
    // Frames already on their way still arrive; then the stream falls quiet.
    unsigned last = cam.shownFrameCount();
    QElapsedTimer quiet;
    quiet.start();
    const bool fellQuiet = waitFor([&] {
        if (cam.shownFrameCount() != last) {
            last = cam.shownFrameCount();
            quiet.restart();
        }
        return quiet.elapsed() > 1500;
    });
    EXPECT_TRUE(fellQuiet);
}

// Model22 counts no frames: one trigger now, one per tick, and the fifth
// frame ends the run.
TEST_F(UcamTriggerTest, ASoftwareSequenceWithoutCountingFiresOncePerTick) {
    ZxUCamera& cam = openInTriggerMode(modelids::kModel22);
    cam.onCurPreviewResIndexChanged(3);  // the smallest frames
    ASSERT_FALSE(cam.curParams.triggerNumber.enabled);
    cam.curParams.triggerNumber.value = 5;
    QSignalSpy frames(&cam, &ZxCamera::multiTriggerd);
    const qint64 from = LibraryTrace::instance().mark();
    events.clear();
    cam.onEventTrigger(TriggerSequence);
    EXPECT_TRUE(cam.triggerTimerRunning());
    EXPECT_EQ(triggerCalls(from), 1);
    EXPECT_TRUE(cam.fpsInfo().contains(QStringLiteral("0 / 5, "))) << qPrintable(cam.fpsInfo());
    ASSERT_TRUE(waitFor([&] { return !eventsOf(EventTriggerFinished).empty(); }, 15000));
    EXPECT_EQ(frames.count(), 5);
    EXPECT_EQ(cam.triggerCountValue(), 5u);
    EXPECT_FALSE(cam.triggerTimerRunning());
    // The first trigger and one a tick (510 ms) up to the fifth frame.
    EXPECT_GE(triggerCalls(from), 5);
    EXPECT_LE(triggerCalls(from), 6);
    const int calls = triggerCalls(from);
    spin(1200);
    EXPECT_EQ(triggerCalls(from), calls);
}

// A sequence from a source other than the software trigger ends on its
// count too, and counts the source's next burst afresh.
TEST_F(UcamTriggerTest, ASequenceOfAnyBurstSourceEndsOnItsCount) {
    ZxUCamera& cam = openInTriggerMode(modelids::kModel23);
    cam.onTriggerNumberChanged(2);
    // The camera is fired by software here; the wrapper is told the frames
    // come from the isolated input.
    cam.curParams.triggerSource.value = 0;
    QSignalSpy frames(&cam, &ZxCamera::multiTriggerd);
    events.clear();
    cam.onEventTrigger(TriggerSequence);
    ASSERT_TRUE(waitFor([&] { return !eventsOf(EventTriggerFinished).empty(); }));
    EXPECT_EQ(frames.count(), 2);
    EXPECT_EQ(cam.triggerCountValue(), 0u);
    EXPECT_EQ(cam.triggerStateValue(), unsigned(TriggerSequence));
}

TEST_F(UcamTriggerTest, FramesPerTriggerAreClampedToTheirRange) {
    ZxUCamera& cam = openInTriggerMode(modelids::kModel23);
    const struct {
        int asked;
        long long kept;
    } cases[] = {{0, 1}, {70000, 65534}, {12, 12}, {-3, 1}};
    for (const auto& c : cases) {
        cam.onTriggerNumberChanged(c.asked);
        EXPECT_EQ(cam.curParams.triggerNumber.value, c.kept) << c.asked;
    }
}

// Out of range: an external source warns and keeps the time; the software
// trigger takes it (it applies it when it fires).
TEST_F(UcamTriggerTest, AnOutOfRangeTimeWarnsOnlyForAnExternalSource) {
    ZxUCamera& cam = openInTriggerMode(modelids::kModel22);
    const qulonglong tooLong = qulonglong(cam.curParams.triggerTime.maximum) + 1;
    cam.curParams.triggerSource.value = 1;  // external, on a model without lines
    events.clear();
    cam.onTriggerTimeChanged(tooLong);
    EXPECT_EQ(events, (Events{{EventWarning, WarningTimeRange}}));
    EXPECT_EQ(cam.curParams.triggerTime.value, 10000);
    cam.curParams.triggerSource.value = 0;
    events.clear();
    cam.onTriggerTimeChanged(tooLong);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(cam.curParams.triggerTime.value, static_cast<long long>(tooLong));
}

TEST_F(UcamTriggerTest, NothingHappensOutsideTriggerMode) {
    ZxUCamera& cam = open(modelids::kModel23);
    cam.curParams.triggerTime.value = 10000;
    const qint64 from = LibraryTrace::instance().mark();
    cam.onEventTrigger(TriggerSingle);
    cam.onTriggerNumberChanged(9);
    EXPECT_EQ(triggerCalls(from), 0);
    EXPECT_EQ(cam.curParams.triggerNumber.value, 1);
    // A camera that cannot be triggered has no trigger mode.
    usbsim::Reset();
    camera.reset();
    ZxUCamera& plain = open(modelids::kModel09);
    plain.onCaptureModeChanged(false);
    EXPECT_EQ(plain.triggerModeValue(), 0);
}

}  // namespace
}  // namespace ucamtest
