// The control panel: listing, opening and closing cameras of the real
// library on the simulated bus, the loss test, event routing, the wiring
// table, the countdown, the histogram hand-over and the exposure grid.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <thread>

#include "camera/control/ctrl_cam_entry.h"
#include "camera/control/ctrl_connections.h"
#include "camera/control/ctrl_panel.h"
#include "camera/control/ctrl_timer_dialog.h"
#include "camera/uvc/uvc_generator_backend.h"
#include "camera/uvc/uvc_libusb_device_source.h"
#include "camera/uvc/uvc_libusb_transport.h"
#include "camera/uvc/zx_scamera.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "files/fits_image.h"
#include "panels/cam_list_panel.h"
#include "panels/capture/auto_capture_dlg.h"
#include "panels/capture/capture_panel.h"
#include "panels/capture/save_panel.h"
#include "panels/color_panel.h"
#include "shell/main_window.h"
#include "shell/set_dlg.h"
#include "shell/status_bar_item.h"
#include "shell/tab_widget.h"
#include "tests/app/camera/control/ctrl_window_fixture.h"
#include "tests/app/camera/usb/zx_ucamera_fixture.h"
#include "tests/app/camera/uvc/uvc_sim_support.h"
#include "tests/app/support/held_save_writer.h"
#include "tests/app/support/screenshot_support.h"
#include "views/video_view.h"

namespace {

using namespace ucamtest;
using Access = MainWindowTestAccess;

// A camera of a given kind that needs no device: what the control panel
// does with it depends on its kind and parameters alone.
class KindCamera : public ZxCamera {
  public:
    explicit KindCamera(int kind)
        : ZxCamera(QStringLiteral("kind"), QSize(64, 48), QSize(64, 48)), m_kind(kind) {}
    int camType() const override { return m_kind; }

  private:
    int m_kind;
};

std::unique_ptr<ZxCamera> adopted(int kind, long long expMin = 100, long long expMax = 1000000) {
    auto camera = std::make_unique<KindCamera>(kind);
    camera->curParams.expTime = {1000, expMin, expMax, true};
    return camera;
}

class CtrlPanelTest : public CtrlWindowTest {
  protected:
    ZxCtrlCamEntry entryOfType(int type) const {
        for (const ZxCtrlCamEntry& entry : panel->camEntries())
            if (entry.type == type) return entry;
        return {};
    }
    int usbEntries() const {
        int n = 0;
        for (const ZxCtrlCamEntry& entry : panel->camEntries()) n += entry.type == CamEntryUsb;
        return n;
    }
    int liveViews() const { return window->findChildren<ZxVideoView*>().size(); }
};

TEST_F(CtrlPanelTest, AClickOpensTheCameraWithItsLiveTabAndClosingTheTabClosesIt) {
    plug(modelids::kModel09);
    hotPlug();
    const ZxCtrlCamEntry entry = entryOfType(CamEntryUsb);
    ASSERT_EQ(entry.type, CamEntryUsb);
    EXPECT_EQ(panel->camListPanel()->getCamList().size(), panel->camEntries().size());

    panel->onCamClicked(entry);
    ZxCamera* open = panel->camera();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->camType(), 1);
    EXPECT_TRUE(panel->infoTimerRunning());
    auto* tabs = Access::tabs(*window);
    ASSERT_NE(tabs, nullptr);
    const QString title = g_ml->value("ids_video") + "[" + entry.name + "]";
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), title);
    ASSERT_TRUE(waitFor([&] { return open->shownFps() > 0; }));
    // Both resolution boxes list the camera's sizes, the current one chosen.
    QComboBox* preview = panel->curCapturePanel()->previewResBox();
    ASSERT_EQ(preview->count(), open->resolutions().size());
    EXPECT_EQ(preview->itemText(0), QStringLiteral("%1 x %2")
                                        .arg(open->resolutions()[0].width())
                                        .arg(open->resolutions()[0].height()));
    EXPECT_EQ(preview->currentIndex(), open->curParams.previewRes.value);
    EXPECT_EQ(panel->curCapturePanel()->snapResBox()->count(), preview->count());

    // A second click while open changes nothing.
    panel->onCamClicked(entry);
    EXPECT_EQ(panel->camera(), open);
    EXPECT_EQ(liveViews(), 1);

    // The status tick: the four texts and the profile, in that order.
    QSignalSpy fps(panel, &ZxCtrlPanel::notifyFpsInfo);
    QSignalSpy temp(panel, &ZxCtrlPanel::notifyTempInfo);
    QSignalSpy rec(panel, &ZxCtrlPanel::notifyRecordInfo);
    QSignalSpy cap(panel, &ZxCtrlPanel::notifyAutoCapInfo);
    QSignalSpy profile(panel, &ZxCtrlPanel::notifyProfileInfo);
    ASSERT_TRUE(waitFor([&] { return fps.count() > 0; }, 3000));
    EXPECT_EQ(fps.count(), temp.count());
    EXPECT_EQ(fps.count(), rec.count());
    EXPECT_EQ(fps.count(), cap.count());
    EXPECT_EQ(fps.count(), profile.count());
    EXPECT_FALSE(fps.last()[0].toString().isEmpty());
    APPTEST_SHOOT(*window, "ctrl_open_camera.png");

    // Snapshot, quick save, a recording and a time-lapse of three images,
    // all into one folder.
    auto* usb = static_cast<ZxUCamera*>(open);
    QTemporaryDir dir;
    SSParam save;
    save.imagePath = save.videoPath = dir.path();
    Access::setDlg(*window)->savePanel()->setParams(save);
    const int tabsBefore = tabs->count();
    usb->onCaptureImageClicked(false);
    ASSERT_TRUE(waitFor([&] { return tabs->count() == tabsBefore + 1; }));
    EXPECT_EQ(tabs->currentIndex(), 0);  // the live tab stays current
    panel->onQuickSaveImage();
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(dir.filePath("0001.jpg")); }));

    usb->onRecordVideoClicked(false);
    ASSERT_TRUE(open->isRecording());
    spin(3000);
    usb->onRecordVideoClicked(false);
    EXPECT_FALSE(open->isRecording());
    const QStringList videos = QDir(dir.path()).entryList({"*.ser", "*.avi", "*.mp4"}, QDir::Files);
    ASSERT_EQ(videos.size(), 1);
    EXPECT_GT(QFileInfo(dir.filePath(videos[0])).size(), 0);
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(videos[0]));

    QTemporaryDir lapse;
    onDialog = [&](QWidget* dialog) {
        auto* timeLapse = qobject_cast<ZxAutoCaptureDlg*>(dialog);
        if (!timeLapse) return apptest::acceptDialog()(dialog);
        SSParam params;
        params.imagePath = lapse.path();
        timeLapse->savePanel()->setParams(params);
        timeLapse->everyFrameChoice()->setChecked(true);
        timeLapse->countSwitch()->setChecked(true);
        timeLapse->numberBox()->setValue(3);
        timeLapse->accept();
    };
    window->onAutoCap();
    ASSERT_TRUE(open->isAutoCapture());
    ASSERT_TRUE(waitFor([&] { return !open->isAutoCapture(); }));
    onDialog = nullptr;
    panel->saveQueue().waitIdle();
    EXPECT_EQ(panel->autoCapDropped(), 0);
    EXPECT_EQ(QDir(lapse.path()).entryList(QDir::Files),
              QStringList({"0001.jpg", "0002.jpg", "0003.jpg"}));
    EXPECT_EQ(panel->autoCapFailures(), 0);
    bool startShown = false;
    for (QAction* action : window->findChildren<QAction*>())
        startShown |= action->toolTip() == g_ml->value("ids_videostarttimelapse");
    EXPECT_TRUE(startShown);

    // Closing the tab closes the camera.
    window->findChild<ZxVideoView*>()->closeView(false);
    QApplication::processEvents();
    EXPECT_EQ(panel->camera(), nullptr);
    EXPECT_FALSE(panel->infoTimerRunning());
    EXPECT_FALSE(panel->panelsEnabled());
    EXPECT_EQ(preview->count(), 0);
}

TEST_F(CtrlPanelTest, AFailedOpenLeavesNoCameraTimerOrViewAndReportsIt) {
    plug(modelids::kModel09);
    hotPlug();
    const ZxCtrlCamEntry entry = entryOfType(CamEntryUsb);
    ASSERT_EQ(entry.type, CamEntryUsb);
    simCamera.Unplug();  // listed, but gone when clicked
    QSignalSpy errors(panel, &ZxCtrlPanel::errorOccured);
    const int viewsBefore = liveViews();

    panel->onCamClicked(entry);
    EXPECT_EQ(panel->camera(), nullptr);
    EXPECT_FALSE(panel->infoTimerRunning());
    EXPECT_EQ(panel->findChild<QTimer*>(), nullptr);
    EXPECT_FALSE(panel->panelsEnabled());
    EXPECT_EQ(liveViews(), viewsBefore);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].value<eErrors>(), ErrorOpen);
}

// Only the open camera's own leaving closes it.
TEST_F(CtrlPanelTest, AnotherCameraLeavingKeepsTheOpenOneWhileItsOwnLeavingClosesIt) {
    plug(modelids::kModel09, 7);
    usbsim::Device first = simCamera;
    hotPlug();
    const QString firstName = entryOfType(CamEntryUsb).name;
    plug(modelids::kModel25, 8);
    hotPlug();
    ASSERT_EQ(usbEntries(), 2);
    ZxCtrlCamEntry second;
    for (const ZxCtrlCamEntry& e : panel->camEntries())
        if (e.type == CamEntryUsb && e.name != firstName) second = e;
    ASSERT_EQ(second.type, CamEntryUsb);
    panel->onCamClicked(second);
    ASSERT_NE(panel->camera(), nullptr);
    QSignalSpy errors(panel, &ZxCtrlPanel::errorOccured);

    // The camera that is not open leaves: the list shrinks, the camera stays.
    first.Unplug();
    hotPlug();
    ASSERT_EQ(usbEntries(), 1);
    EXPECT_NE(panel->camera(), nullptr);
    EXPECT_EQ(errors.count(), 0);

    // Its own leaving closes it with the removal error and its message.
    simCamera.Unplug();
    hotPlug();
    EXPECT_EQ(panel->camera(), nullptr);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.last()[0].value<eErrors>(), ErrorRemoved);
    ASSERT_FALSE(responder.texts().isEmpty());
    EXPECT_TRUE(responder.texts().last().contains(g_ml->value("ids_surpriseremoval")));
    EXPECT_EQ(usbEntries(), 0);
}

// The other two kinds open from their lines too, stream into their live
// tab and close with it; a network camera leaving the network list closes.
TEST_F(CtrlPanelTest, UvcAndNetworkCamerasOpenStreamAndClose) {
    uvctest::PluggedCameras plugged;
    plugged.add(uvctest::plugUvc(0xAA47, 0x2111, {}, 41));
    ASSERT_TRUE(waitFor([&] { return entryOfType(CamEntryUvc).type == CamEntryUvc; }, 5000));
    window->orvixnamEvent(1, 0);  // the network library's first list
    QApplication::processEvents();
    ASSERT_EQ(entryOfType(CamEntryNetwork).type, CamEntryNetwork);

    for (int type : {int(CamEntryUvc), int(CamEntryNetwork)}) {
        SCOPED_TRACE(type);
        const ZxCtrlCamEntry entry = entryOfType(type);
        panel->onCamClicked(entry);
        ZxCamera* open = panel->camera();
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(type == CamEntryUvc, open->camType() >= 3);
        EXPECT_TRUE(panel->infoTimerRunning());
        ASSERT_TRUE(waitFor([&] { return open->shownFps() > 0; }));
        EXPECT_EQ(window->curView(), window->videoView());
        APPTEST_SHOOT(*window, type == CamEntryUvc ? "ctrl_open_uvc.png" : "ctrl_open_network.png");
        // The tab's own close, as its button does.
        ZxTabWidget* tabs = Access::tabs(*window);
        tabs->closeWidgetAt(tabs->indexOf(window->videoView()));
        QApplication::processEvents();
        EXPECT_EQ(panel->camera(), nullptr);
        EXPECT_EQ(window->videoView(), nullptr);
    }

    // The listed network camera leaves while open: closed, error 2.
    panel->onCamClicked(entryOfType(CamEntryNetwork));
    ASSERT_NE(panel->camera(), nullptr);
    auto remove =
        reinterpret_cast<int32_t (*)(const char*)>(g_lib->namLib->resolve("VnSim_RemoveDevice"));
    auto reset = reinterpret_cast<void (*)()>(g_lib->namLib->resolve("VnSim_Reset"));
    ASSERT_NE(remove, nullptr);
    QSignalSpy errors(panel, &ZxCtrlPanel::errorOccured);
    ASSERT_GE(remove("~SIMNET-A"), 0);  // the first scripted camera, the one listed
    ASSERT_TRUE(waitFor([&] { return panel->camera() == nullptr; }, 5000));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].value<eErrors>(), ErrorRemoved);
    reset();
}

// Network cameras come with the first notification, and only the first.
TEST_F(CtrlPanelTest, TheFirstNetworkCameraIsListedFromTheFirstNotificationOn) {
    auto reset = reinterpret_cast<void (*)()>(g_lib->namLib->resolve("VnSim_Reset"));
    ASSERT_NE(reset, nullptr);
    reset();
    ZxCtrlPanel fresh(nullptr);
    EXPECT_EQ(QVector<int>({}), [&] {
        QVector<int> network;
        for (const ZxCtrlCamEntry& e : fresh.camEntries())
            if (e.type == CamEntryNetwork) network << e.index;
        return network;
    }());
    fresh.notifyEvent(1, 0);
    int network = 0;
    for (const ZxCtrlCamEntry& e : fresh.camEntries()) {
        if (e.type != CamEntryNetwork) continue;
        ++network;
        EXPECT_EQ(e.index, 0);
        EXPECT_FALSE(e.name.isEmpty());
    }
    EXPECT_EQ(network, 1);  // three scripted cameras, one line
    for (const ZxCtrlCamEntry& e : fresh.camEntries()) EXPECT_NE(e.type, CamEntryNone);
}

// Timed-capture frames are saved by the name's type; a FITS file gets
// packed rows whatever the width, and a failed write is told and counted
// without stopping the series.
TEST_F(CtrlPanelTest, TimedCaptureFramesAreSavedByTypeAndFailuresAreCounted) {
    panel->openCamera(adopted(1));
    window->setCapOem(true);  // the names come from the settings' save panel
    QTemporaryDir dir;
    ZxSavePanel* names = Access::setDlg(*window)->savePanel();
    SSParam params;
    params.imagePath = dir.path();
    params.imageType = 3;  // fits
    names->setParams(params);
    QImage frame(33, 5, QImage::Format_RGB888);  // rows of 99 bytes, padded to 100
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) frame.setPixel(x, y, qRgb(x * 7, y * 40, x ^ y));
    emit panel->camera()->imageAutoCaptured(frame);
    panel->saveQueue().waitIdle();
    const QImage back = readFitsImage(dir.filePath("0001.fits"));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB888), frame);

    params.imageType = 1;  // png
    names->setParams(params);
    emit panel->camera()->imageAutoCaptured(frame);
    panel->saveQueue().waitIdle();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("0002.png")));
    EXPECT_EQ(panel->autoCapFailures(), 0);

    // A folder that refuses files (even to root): the status bar names the
    // file, no box stops the series, the count goes up.
    for (int type : {3, 0}) {
        params.imagePath = QStringLiteral("/proc");
        params.imageType = type;
        names->setParams(params);
        const int boxes = responder.answered();
        const int failures = panel->autoCapFailures();
        emit panel->camera()->imageAutoCaptured(frame);
        // Told on the GUI thread once the worker failed.
        ASSERT_TRUE(waitFor([&] { return panel->autoCapFailures() == failures + 1; })) << type;
        EXPECT_EQ(responder.answered(), boxes);
        EXPECT_TRUE(window->statusBar()->currentMessage().contains("/proc/")) << type;
    }
    EXPECT_EQ(panel->autoCapFailures(), 2);

    // A null image ends a running series only.
    QSignalSpy finished(panel, &ZxCtrlPanel::autoCaptureFinished);
    emit panel->camera()->imageAutoCaptured(QImage());
    EXPECT_EQ(finished.count(), 0);
    window->setCapOem(false);
}

// An every-frame series on a streaming camera whose saves cannot keep up:
// the GUI thread hands each image over and goes on, what the queue has no
// room for is counted and shown beside the progress, and every image it took
// is written once the writer gets going again.
TEST_F(CtrlPanelTest, AnEveryFrameSeriesCountsAndShowsTheImagesItsSavesCouldNotTake) {
    plug(modelids::kModel09);
    hotPlug();
    panel->onCamClicked(entryOfType(CamEntryUsb));
    ZxCamera* open = panel->camera();
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(waitFor([&] { return open->shownFps() > 0; }));
    apptest::HeldSaveWriter held;
    panel->setSaveQueue(held.writer(), {2, std::size_t(1) << 30, 1});
    QSignalSpy handed(open, &ZxCamera::imageAutoCaptured);

    QTemporaryDir lapse;
    onDialog = [&](QWidget* dialog) {
        auto* timeLapse = qobject_cast<ZxAutoCaptureDlg*>(dialog);
        if (!timeLapse) return apptest::acceptDialog()(dialog);
        SSParam params;
        params.imagePath = lapse.path();
        timeLapse->savePanel()->setParams(params);
        timeLapse->everyFrameChoice()->setChecked(true);
        timeLapse->countSwitch()->setChecked(true);
        timeLapse->numberBox()->setValue(9999);
        timeLapse->accept();
    };
    window->onAutoCap();
    onDialog = nullptr;
    ASSERT_TRUE(open->isAutoCapture());
    ASSERT_TRUE(waitFor([&] { return panel->autoCapDropped() >= 5; }, 20000));
    // The frames go on reaching the view while the saves stand still.
    auto* usb = static_cast<ZxUCamera*>(open);
    const unsigned shown = usb->shownFrameCount();
    ASSERT_TRUE(waitFor([&] { return usb->shownFrameCount() > shown + 2; }));
    const QString dropped = g_ml->value("ids_capdropped") + QStringLiteral(": ");
    ZxStatusBarItem* progress = Access::statusItems(*window)[5];
    ASSERT_TRUE(waitFor([&] { return progress->text().contains(dropped); }, 5000))
        << progress->text().toStdString();
    APPTEST_SHOOT(*window, "ctrl_time_lapse_dropped.png");

    window->onAutoCap();  // stops the series
    ASSERT_FALSE(open->isAutoCapture());
    int images = 0;
    for (const QList<QVariant>& args : handed) images += !args[0].value<QImage>().isNull();
    held.release();
    panel->saveQueue().waitIdle();
    // One in the writer and two queued were taken; the rest were counted.
    EXPECT_EQ(held.written().size(), 3);
    EXPECT_EQ(held.written().size() + panel->autoCapDropped(), images);
    EXPECT_EQ(panel->autoCapFailures(), 0);
    // The program's own writer again, before the held one goes.
    panel->setSaveQueue(&ZxCtrlPanel::writeTimedCaptureImage, ZxSaveQueue::defaultLimits());
}

TEST(CtrlCamEntryTest, ACameraIsLostOnlyWhenItsOwnIdentityIsGone) {
    const ZxCamIdentity usb{CamEntryUsb, "usb-7", ""};
    const ZxCamIdentity uvcA{CamEntryUvc, "1a2b3c4d", "Cam A"};
    const ZxCamIdentity net{CamEntryNetwork, "~SIMNET-A", ""};
    struct Case {
        ZxCamIdentity open;
        QList<ZxCamIdentity> listed;
        bool listedStill;
    } cases[] = {
        {usb, {usb}, true},
        {usb, {{CamEntryUsb, "usb-8", ""}, usb}, true},
        {usb, {{CamEntryUsb, "usb-8", ""}}, false},
        {usb, {}, false},
        {usb, {{CamEntryNetwork, "usb-7", ""}}, false},  // another kind never counts
        {uvcA, {uvcA}, true},
        {uvcA, {{CamEntryUvc, "1a2b3c4d", "Cam B"}}, false},  // two equal models
        {net, {usb, net}, true},
        {net, {usb}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isCameraListed(c.open, c.listed), c.listedStill) << c.open.id.toStdString();
}

TEST(CtrlCamEntryTest, ListCountsAreHeldToTheirRoom) {
    const struct {
        long long count;
        unsigned room, held;
    } cases[] = {{0, 128, 0},    {3, 128, 3}, {128, 128, 128}, {129, 128, 128},
                 {1000, 64, 64}, {-1, 64, 0}, {64, 64, 64}};
    for (const auto& c : cases) EXPECT_EQ(clampListCount(c.count, c.room), c.held) << c.count;
}

TEST_F(CtrlPanelTest, ErrorsCloseTheCameraExceptARefusedStillAndTheRecordingErrors) {
    for (int code = ErrorOpen; code <= ErrorRecordEnded; ++code) {
        panel->openCamera(adopted(1));
        QSignalSpy errors(panel, &ZxCtrlPanel::errorOccured);
        panel->handleEvent(EventError, code);
        const bool staysOpen =
            code == ErrorCapture || code == ErrorRecordStart || code == ErrorRecordEnded;
        EXPECT_EQ(panel->camera() != nullptr, staysOpen) << code;
        ASSERT_EQ(errors.count(), 1) << code;
        EXPECT_EQ(errors[0][0].value<eErrors>(), code);
        panel->closeDevice();
    }
    panel->openCamera(adopted(1));
    QSignalSpy warnings(panel, &ZxCtrlPanel::warnOccured);
    panel->handleEvent(EventWarning, WarningTimeRange);
    ASSERT_EQ(warnings.count(), 1);
    EXPECT_EQ(warnings[0][0].value<eWarnings>(), WarningTimeRange);
    EXPECT_NE(panel->camera(), nullptr);
}

TEST_F(CtrlPanelTest, EventsReachTheColourPanelAndUnknownCodesChangeNothing) {
    auto camera = adopted(1);
    camera->curParams.hue = {30, -180, 180, true};
    camera->curParams.gamma = {100, 20, 180, false};
    panel->openCamera(std::move(camera));
    ZxColorPanel* color = panel->colorPanel();
    ASSERT_NE(color, nullptr);
    // The set-up filled the panel from the camera's values.
    EXPECT_EQ(color->slider(ZxColorPanel::Hue)->value(), 30);
    EXPECT_EQ(color->slider(ZxColorPanel::Hue)->minimum(), -180);
    EXPECT_EQ(color->slider(ZxColorPanel::Gamma)->maximum(), 180);
    EXPECT_FALSE(color->slider(ZxColorPanel::Gamma)->isEnabled());
    color->setHueValue(0, 0, 360);
    color->setSatValue(0, 0, 255);
    color->setGammaValue(0, 0, 180);
    color->setContValue(0, 0, 100);
    color->setBriValue(0, 0, 100);
    const struct {
        eEvent code;
        int value;
        ZxColorPanel::Quantity quantity;
    } routes[] = {{EventHue, 120, ZxColorPanel::Hue},
                  {EventSaturation, 200, ZxColorPanel::Sat},
                  {EventGamma, 90, ZxColorPanel::Gamma},
                  {EventContrast, 40, ZxColorPanel::Cont},
                  {EventBrightness, 30, ZxColorPanel::Bri}};
    for (const auto& r : routes) {
        panel->handleEvent(r.code, r.value);
        EXPECT_EQ(color->slider(r.quantity)->value(), r.value) << int(r.code);
    }
    // Codes that are no events, and a redraw of a panel that does not exist.
    QSignalSpy errors(panel, &ZxCtrlPanel::errorOccured);
    QSignalSpy warnings(panel, &ZxCtrlPanel::warnOccured);
    for (int code : {8, 11, 34, -1, 1000}) panel->handleEvent(static_cast<eEvent>(code), 5);
    panel->handleEvent(EventRedrawPanel, 5);
    EXPECT_EQ(errors.count() + warnings.count(), 0);
    EXPECT_NE(panel->camera(), nullptr);
    for (const auto& r : routes) EXPECT_EQ(color->slider(r.quantity)->value(), r.value);
}

TEST_F(CtrlPanelTest, AnExposureTimeShownOnceIsNotShownAgain) {
    panel->openCamera(adopted(1));
    panel->setExpTimeStep(10000);
    EXPECT_FALSE(panel->lastExpTime().has_value());
    panel->handleEvent(EventExpTimeLabel, 20000);
    EXPECT_EQ(panel->lastExpTime(), 20000);
    // Event 10 snaps to the step: 24000 shows as 20000, the time already shown.
    panel->handleEvent(EventExpTime, 24000);
    EXPECT_EQ(panel->lastExpTime(), 20000);
    panel->handleEvent(EventExpTime, 26000);
    EXPECT_EQ(panel->lastExpTime(), 30000);
}

TEST_F(CtrlPanelTest, ExposureTimesSnapToTheStepWithinTheRange) {
    const struct {
        int kind;
        bool trigger;
        long long min, max, step, time, shown;
    } cases[] = {
        {1, false, 100, 1000000, 10000, 14999, 10000},
        {1, false, 100, 1000000, 10000, 15000, 20000},
        {1, false, 100, 1000000, 10000, 50, 10000},       // below the minimum: up a step
        {1, false, 100, 950000, 100000, 950000, 900000},  // above the limit: down a step
        {1, false, 100, 1000000, 1, 12345, 12345},
        {1, true, 100, 10000000, 10000, 5004000, 5000000},  // a trigger camera: 5 s
        {2, false, 100, 1000000, 8333, 10000, 8333},
        {3, false, 100, 1000000, 10000, 14999, 14999},  // UVC kinds unchanged
        {6, false, 100, 1000000, 10000, 14999, 14999},
    };
    for (const auto& c : cases) {
        auto camera = adopted(c.kind, c.min, c.max);
        camera->curParams.triggerTime.enabled = c.trigger;
        panel->openCamera(std::move(camera));
        panel->setExpTimeStep(c.step);
        EXPECT_EQ(panel->formatExpTime(c.time), c.shown) << c.kind << " " << c.time;
        panel->closeDevice();
    }
}

TEST_F(CtrlPanelTest, TriggerTimeLimitsAreSpelledByTheirNonZeroParts) {
    QString shortest = "x", longest = "y";
    panel->getTriggerTimeString(shortest, longest);  // no camera: unchanged
    EXPECT_EQ(shortest, "x");
    auto camera = adopted(1);
    camera->curParams.triggerTime = {1000, 0, 3600000000LL + 2000000 + 5, true};
    panel->openCamera(std::move(camera));
    panel->getTriggerTimeString(shortest, longest);
    EXPECT_EQ(shortest, "x");
    EXPECT_EQ(longest, "y1h2s5" + g_ml->value("ids_us"));
}

// One connection per row however often the camera is set up, and none
// after close.
TEST_F(CtrlPanelTest, ASecondOpenLeavesOneConnectionPerRow) {
    panel->openCamera(adopted(1));
    const int rows = panel->wiredRows();
    EXPECT_GE(rows, 10);  // the camera's and the present panels' rows
    panel->closeDevice();
    panel->openCamera(adopted(1));
    panel->reConfigPanels();
    EXPECT_EQ(panel->wiredRows(), rows);
    QSignalSpy warnings(panel, &ZxCtrlPanel::warnOccured);
    emit panel->camera()->sendEvent(EventWarning, WarningMakePath);
    EXPECT_EQ(warnings.count(), 1);
    // A snapshot arrives as a new tab that does not become current.
    auto* tabs = Access::tabs(*window);
    const int before = tabs->count(), current = tabs->currentIndex();
    QImage snap(32, 24, QImage::Format_RGB888);
    snap.fill(Qt::red);
    emit panel->camera()->imageCaptured(snap);
    EXPECT_EQ(tabs->count(), before + 1);
    EXPECT_EQ(tabs->currentIndex(), current);
    panel->closeDevice();
    EXPECT_EQ(panel->wiredRows(), 0);
}

// The tool bar's processing reaches the open camera: a first call starts,
// a second stops; without a camera nothing happens.
TEST_F(CtrlPanelTest, ProcessingIsStartedAndStoppedOnTheOpenCamera) {
    panel->onProcess(AdvEdf);  // no camera
    panel->openCamera(adopted(1));
    ZxCamera* open = panel->camera();
    panel->onProcess(AdvEdf);
    EXPECT_TRUE(open->isProcessing());
    panel->onProcess(AdvEdf);
    EXPECT_FALSE(open->isProcessing());
}

TEST(CtrlWireRowsTest, EveryRowNamesNormalisedSignaturesAndEachEndOnce) {
    EXPECT_EQ(kWireRows.size(), 88u);
    int cameraToControl = 0;
    for (const ZxWireRow& row : kWireRows) {
        EXPECT_NE(row.sender, row.receiver) << row.signal;
        EXPECT_FALSE(QByteArray(row.signal).contains(' ') &&
                     !QByteArray(row.signal).contains("unsigned long long") &&
                     !QByteArray(row.signal).contains("const QString&"))
            << row.signal;
        if (row.sender == ZxWireRole::Camera && row.receiver == ZxWireRole::Control)
            ++cameraToControl;
    }
    EXPECT_EQ(cameraToControl, 8);
    // The open camera's slots take every row aimed at the camera.
    KindCamera camera(1);
    for (const ZxWireRow& row : kWireRows) {
        if (row.receiver != ZxWireRole::Camera) continue;
        EXPECT_GE(camera.metaObject()->indexOfMethod(QMetaObject::normalizedSignature(row.method)),
                  0)
            << row.method;
    }
}

TEST_F(CtrlPanelTest, TheHistogramIsCopiedReversedOnItsThreadAndShownOnTheGuiThread) {
    std::vector<float> rows[4];
    for (int r = 0; r < 4; ++r) rows[r].assign(256, float(r + 1));
    std::thread library([&] {
        ZxCtrlPanel::histogramCallback(rows[0].data(), rows[1].data(), rows[2].data(),
                                       rows[3].data(), panel);
        for (auto& row : rows) row.assign(256, -1.0f);  // the library reuses its rows
    });
    library.join();
    EXPECT_EQ(panel->histogramsShown(), 0);  // not before the GUI thread runs
    QApplication::processEvents();
    ASSERT_EQ(panel->histogramsShown(), 1);
    const QVector<float>& shown = panel->lastHistogram();
    ASSERT_EQ(shown.size(), 1024);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(shown[r * 256], float(4 - r)) << r;
        EXPECT_EQ(shown[r * 256 + 255], float(4 - r)) << r;
    }
}

TEST(CtrlTimerDialogTest, TheCountdownAcceptsAtZero) {
    for (int start : {3, 1, 0, -2}) {
        ZxTimerDialog dialog;
        dialog.startTimer(start);
        EXPECT_EQ(dialog.countText(), QString::number(start));
        int ticks = 0;
        while (dialog.result() != QDialog::Accepted && ticks < 10) {
            dialog.onTimeout();
            ++ticks;
        }
        EXPECT_EQ(ticks, std::max(1, start)) << start;
        EXPECT_EQ(dialog.count(), start > 0 ? 0 : start - 1);
        EXPECT_EQ(dialog.countText(), QString::number(dialog.count()));
    }
}

}  // namespace
