// The USB camera's frame and still roads, its snapshot requests, preview
// changes and region rectangles, on simulated cameras in the main window's
// live view.
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "camera/control/ctrl_panel.h"
#include "camera/usb/ucam_rect.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "panels/capture/save_panel.h"
#include "shell/main_window.h"
#include "shell/set_dlg.h"
#include "tests/app/camera/usb/zx_ucamera_fixture.h"
#include "tests/app/support/screenshot_support.h"

namespace ucamtest {
namespace {

// A QRect includes its last pixel while the sensor rectangle ends one past it, so 199 becomes 200.
// A flip mirrors both edges and swaps them: with a width of 1000, left is 1000 - 200 = 800 and
// right is 1000 - 100 = 900.
TEST(UcamRect, FlipsMirrorTheRectangleBothWays) {
    const struct {
        QRect view;
        bool h, v;
        OrvixcamRect sensor;
    } cases[] = {
        {QRect(QPoint(100, 50), QPoint(199, 149)), false, false, {100, 50, 200, 150}},
        {QRect(QPoint(100, 50), QPoint(199, 149)), true, false, {800, 50, 900, 150}},
        {QRect(QPoint(100, 50), QPoint(199, 149)), false, true, {100, 650, 200, 750}},
        {QRect(QPoint(100, 50), QPoint(199, 149)), true, true, {800, 650, 900, 750}},
        {QRect(QPoint(0, 0), QPoint(999, 799)), true, true, {0, 0, 1000, 800}},
    };
    for (const auto& c : cases) {
        const OrvixcamRect s = ucamViewToSensor(c.view, 1000, 800, c.h, c.v);
        EXPECT_EQ(s.left, c.sensor.left);
        EXPECT_EQ(s.top, c.sensor.top);
        EXPECT_EQ(s.right, c.sensor.right);
        EXPECT_EQ(s.bottom, c.sensor.bottom);
        // Converting back must give the very same rectangle. An error of one pixel would make a
        // region creep each time it is stored and shown; the full-view row shows such an error at
        // the borders.
        EXPECT_EQ(ucamSensorToView(s, 1000, 800, c.h, c.v), c.view);
    }
}

// Runs the camera the way the application does: openInWindow hands it to the main window's control
// panel, which owns it from then on, and the tests keep a plain pointer to it.
class UcamStreamTest : public UcamTest {
  protected:
    // The camera opened in the main window's live view.
    void openInWindow(modelids::Model m) {
        plug(m);
        auto cam = std::make_unique<ZxUCamera>(enumerated());
        // Taken before the move below, which empties cam. The pointer is good only as long as the
        // control panel keeps the camera.
        ucam = cam.get();
        // Connected before the open, so events sent while opening are recorded too.
        QObject::connect(ucam, &ZxCamera::sendEvent,
                         [this](eEvent e, int v) { events.emplace_back(int(e), v); });
        ASSERT_EQ(ucam->openDevice(), 0);
        MainWindowTestAccess::ctrlPanel(*window)->openCamera(std::move(cam));
    }
    void SetUp() override {
        UcamTest::SetUp();
        // The window is built after the base set-up and, in TearDown, destroyed before the base is
        // torn down.
        window = std::make_unique<MainWindow>(nullptr);
    }
    void TearDown() override {
        // The camera is closed while the window that shows it still exists; only then does the
        // window go.
        if (window) MainWindowTestAccess::ctrlPanel(*window)->closeCamera();
        window.reset();
        UcamTest::TearDown();
    }
    // Quick saves and videos go to a folder of the test's own as PNG and SER.
    void saveToFolder() {
        SSParam params;
        params.imagePath = params.videoPath = folder.path();
        params.imageType = 1;
        params.videoType = 1;
        MainWindowTestAccess::setDlg(*window)->savePanel()->setParams(params);
    }
    QStringList files(const char* pattern) const {
        return QDir(folder.path()).entryList({QString::fromLatin1(pattern)}, QDir::Files);
    }
    bool framesArrive(unsigned count) {
        // Counts from the present number of frames, so a call waits for new frames however many
        // have been shown before.
        const unsigned from = ucam->shownFrameCount();
        return waitFor([&] { return ucam->shownFrameCount() >= from + count; });
    }

    // The folder and everything saved in it are removed when the fixture is destroyed.
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
    ZxUCamera* ucam = nullptr;
};

TEST_F(UcamStreamTest, OpeningShowsThePatternAndClosingSavesAndStops) {
    openInWindow(modelids::kModel09);
    window->resize(1000, 800);
    ASSERT_TRUE(framesArrive(5));
    EXPECT_EQ(ucam->width(), 1280);
    EXPECT_EQ(ucam->height(), 960);
    // The pattern, not a blank buffer.
    const uchar* data = ucam->frameData();
    // Counts the zero bytes: if all were zero, the count would equal the buffer's size. One other
    // byte is enough to pass.
    EXPECT_NE(std::count(data, data + ucam->frameBytes(), uchar(0)), long(ucam->frameBytes()));
    // The frame-rate text counts the library's frames.
    EXPECT_FALSE(ucam->fpsInfo().endsWith(QStringLiteral(": 0"))) << qPrintable(ucam->fpsInfo());
    EXPECT_GT(ucam->shownFps(), 0.0f);
    ZxView* live = window->curView();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->type(), ViewVideo);
    window->show();
    // Gives the event loop time to show and lay out the window, because fitting the view depends
    // on its final size.
    spin(100);
    live->fitWindow();
    spin(100);
    APPTEST_SHOOT(*window, "ucamera_live_view.png");
    EXPECT_GE(simCamera.Host().openHandles, 1);
    const QString name = QString::fromUtf8(ucam->deviceRecord().displayname);
    ucam->onHueValueChanged(12);
    ucam->closeDevice();
    // Closing must release the library handle and not just stop the display; the simulated host
    // counts the handles still open.
    EXPECT_EQ(simCamera.Host().openHandles, 0);
    const QByteArray g = cameraSettingsGroup(name);
    EXPECT_EQ(cfgRead(g.constData(), "Hue", -1, -1000, 1000), 12);
    // The count is taken after closing, and 300 ms with the event loop running must not add to it.
    const unsigned shown = ucam->shownFrameCount();
    spin(300);
    EXPECT_EQ(ucam->shownFrameCount(), shown);
}

TEST_F(UcamStreamTest, SnapshotAtThePreviewIndexTakesTheNextLiveFrame) {
    openInWindow(modelids::kModel09);
    ASSERT_TRUE(framesArrive(1));
    // The short road needs both conditions: the still list equals the preview list, and both
    // indices are the same. Then the live frame already has the wanted size.
    ASSERT_TRUE(ucam->sameSnapResolutionList());
    saveToFolder();
    QSignalSpy snaps(ucam, &ZxCamera::imageCaptured);
    const qint64 from = LibraryTrace::instance().mark();
    ucam->enableQuickSave(true);
    ucam->onCaptureImageClicked(true);
    ASSERT_TRUE(waitFor([&] { return snaps.count() == 1; }));
    EXPECT_EQ(snaps[0][0].value<QImage>().size(), QSize(1280, 960));
    const QStringList saved = files("*.png");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(QImage(folder.filePath(saved[0])).size(), QSize(1280, 960));
    // The camera was never asked for a still; the picture came from the live stream.
    EXPECT_TRUE(LibraryTrace::instance().linesSince(from, "Vandrelcam_Snap").isEmpty());
    // Served once: later frames take no more.
    ASSERT_TRUE(framesArrive(2));
    EXPECT_EQ(snaps.count(), 1);
}

TEST_F(UcamStreamTest, SnapshotAtAnotherIndexRunsTheStillRoad) {
    openInWindow(modelids::kModel09);
    ASSERT_TRUE(framesArrive(1));
    // Index 1 is 640 x 480 while the preview stays at 1280 x 960, so no live frame could serve
    // this request.
    ucam->onCurSnapResIndexChanged(1);
    EXPECT_EQ(ucam->curParams.snapRes.value, 1);
    saveToFolder();
    QSignalSpy snaps(ucam, &ZxCamera::imageCaptured);
    // The quick save is written before the snapshot goes out.
    int savedBeforeSnap = -1;
    // The lambda runs inside the signal's emission, so it counts the files as they are at that
    // moment. A result of 1 means the file was written first; -1 would mean the signal never came.
    QObject::connect(ucam, &ZxCamera::imageCaptured,
                     [&] { savedBeforeSnap = files("*.png").size(); });
    const qint64 from = LibraryTrace::instance().mark();
    ucam->enableQuickSave();
    ucam->onCaptureImageClicked();
    ASSERT_TRUE(waitFor([&] { return snaps.count() == 1; }));
    EXPECT_EQ(snaps[0][0].value<QImage>().size(), QSize(640, 480));
    // One press on this road leaves two traced lines, against none when a live frame is used.
    EXPECT_EQ(LibraryTrace::instance().linesSince(from, "Vandrelcam_Snap").size(), 2);
    EXPECT_EQ(savedBeforeSnap, 1);
    const QStringList saved = files("*.png");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(QImage(folder.filePath(saved[0])).size(), QSize(640, 480));
}

TEST_F(UcamStreamTest, ARefusedStillRequestReportsACaptureError) {
    openInWindow(modelids::kModel09);
    // Set directly in the record, past the slot. Model09 has only two still resolutions, so the
    // library must refuse the request.
    ucam->curParams.snapRes.value = 9;  // no such still resolution
    QSignalSpy snaps(ucam, &ZxCamera::imageCaptured);
    {
        // The control panel tells it and keeps the camera open.
        apptest::ModalResponder told(apptest::pressButton(MsgOk));
        ucam->onCaptureImageClicked();
        ASSERT_EQ(told.texts().size(), 1);
        EXPECT_EQ(told.texts()[0], g_ml->value("ids_captureerror"));
    }
    EXPECT_EQ(MainWindowTestAccess::ctrlPanel(*window)->camera(), ucam);
    EXPECT_EQ(eventsOf(EventError), std::vector<int>{ErrorCapture});
    // The stream goes on after the refusal. Had the request been left pending, one of these frames
    // would have served it.
    ASSERT_TRUE(framesArrive(2));
    EXPECT_EQ(snaps.count(), 0);  // the request was dropped
    EXPECT_TRUE(ucam->isOpen());
}

TEST_F(UcamStreamTest, APreviewChangeRestartsAtTheNewSize) {
    openInWindow(modelids::kModel09);
    ASSERT_TRUE(framesArrive(1));
    // Creates a dark-field corrector, so that there is something for the preview change to
    // discard.
    ucam->initDfc(2);
    ASSERT_NE(ucam->darkField(), nullptr);
    events.clear();
    const qint64 from = LibraryTrace::instance().mark();
    ucam->onCurPreviewResIndexChanged(1);
    std::vector<std::string> calls;
    for (const std::string& c : LibraryTrace::instance().callsSince(from))
        if (c == "Vandrelcam_Stop" || c == "Vandrelcam_put_eSize" ||
            c == "Vandrelcam_StartPullModeWithCallback")
            calls.push_back(c);
    // The size may only change while the stream is stopped, so the order of the three calls
    // matters as much as their presence.
    EXPECT_EQ(calls, (std::vector<std::string>{"Vandrelcam_Stop", "Vandrelcam_put_eSize",
                                               "Vandrelcam_StartPullModeWithCallback"}));
    // The corrector goes (its dark frame no longer fits), then the panels hear.
    Events order;
    // Automatic exposure keeps sending its own events during the restart, and these are left out
    // of the comparison.
    for (const auto& e : events)
        if (e.first != EventGain && e.first != EventExpTime) order.push_back(e);
    EXPECT_EQ(order, (Events{{EventDfcLost, 0}, {EventPreviewResChanged, 0}}));
    EXPECT_EQ(ucam->darkField(), nullptr);
    EXPECT_EQ(ucam->curParams.previewRes.value, 1);
    // Although both lists are the same, the still index does not follow the preview index. A
    // snapshot now takes the still road.
    EXPECT_EQ(ucam->curParams.snapRes.value, 0);  // the same list: its own index
    ASSERT_TRUE(framesArrive(2));
    EXPECT_EQ(ucam->width(), 640);
    // Three bytes per pixel: 640 * 3 * 480 = 921 600 bytes, with no padding at the end of the
    // rows.
    EXPECT_EQ(ucam->frameBytes(), size_t(640 * 3 * 480));
    // The same index again does nothing.
    const qint64 again = LibraryTrace::instance().mark();
    // Restarting for an unchanged index would interrupt the picture for nothing, so not even a
    // stop may be traced.
    ucam->onCurPreviewResIndexChanged(1);
    EXPECT_TRUE(LibraryTrace::instance().linesSince(again, "Vandrelcam_Stop").isEmpty());
}

// A frame whose size changed behind the wrapper's back gets a buffer that
// fits before it is copied.
TEST_F(UcamStreamTest, AFrameOfAnotherSizeGetsABufferThatFits) {
    openInWindow(modelids::kModel09);
    ASSERT_TRUE(framesArrive(1));
    // A region of interest changes the delivered size without a restart.
    ASSERT_EQ(g_lib->Vandrelcam_put_Roi(ucam->cameraHandle(), 0, 0, 640, 480), S_OK);
    // The wrapper learns of the new size only with a later frame, so directly after the call it
    // still reports the old width.
    EXPECT_EQ(ucam->width(), 1280);
    ASSERT_TRUE(waitFor([&] { return ucam->width() == 640; }));
    EXPECT_EQ(ucam->height(), 480);
    // The buffer size must follow the width and height; otherwise the next copy would not match
    // its target.
    EXPECT_EQ(ucam->frameBytes(), size_t(640 * 3 * 480));
    ASSERT_TRUE(framesArrive(2));
}

// While a processing engine runs, frames go to it and the road stops there:
// a snapshot waits until processing ends.
TEST_F(UcamStreamTest, WhileProcessingFramesGoToTheEngineOnly) {
    openInWindow(modelids::kModel09);
    ASSERT_TRUE(framesArrive(1));
    ucam->doProcess(AdvEdf);
    ASSERT_TRUE(ucam->isProcessing());
    QSignalSpy snaps(ucam, &ZxCamera::imageCaptured);
    // Asked for while the engine takes the frames, so the request has to stay pending. Three
    // frames go by without serving it.
    ucam->onCaptureImageClicked();
    ASSERT_TRUE(framesArrive(3));
    EXPECT_EQ(snaps.count(), 0);
    ucam->stopProcess();
    EXPECT_FALSE(ucam->isProcessing());
    // No second click is made: the waiting request is served by a frame that comes after
    // processing has ended.
    ASSERT_TRUE(waitFor([&] { return snaps.count() == 1; }));
}

// The record button records the live frames, and a second press ends the file.
TEST_F(UcamStreamTest, TheRecordButtonRecordsTheLiveFrames) {
    openInWindow(modelids::kModel09);
    // The target folder must be set before the button is pressed, since the file is created when
    // recording starts.
    saveToFolder();
    ASSERT_TRUE(framesArrive(1));
    QSignalSpy started(ucam, &ZxCamera::startedRecVideo);
    ucam->onRecordVideoClicked();
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started[0][0].toInt(), 0);
    EXPECT_TRUE(ucam->isRecording());
    ASSERT_TRUE(framesArrive(4));
    ucam->onRecordVideoClicked();
    EXPECT_FALSE(ucam->isRecording());
    const QStringList made = files("*.ser");
    ASSERT_EQ(made.size(), 1);
    // One byte per pixel for four frames, 4 915 200 bytes, is a lower bound that holds for any
    // pixel format of at least 8 bits.
    EXPECT_GT(QFileInfo(folder.filePath(made[0])).size(), 4 * 1280 * 960);
}

TEST_F(UcamStreamTest, RectanglesFollowTheFlipsAndSurviveAReopen) {
    openInWindow(modelids::kModel09);
    QSignalSpy changed(ucam, &ZxCamera::auxRectChanged);
    ucam->onHFlipClicked(true);
    // A flip moves the regions as seen in the view, so the views have to be told even though
    // nobody dragged a rectangle.
    EXPECT_GE(changed.count(), 1);
    const QRect view(QPoint(100, 50), QPoint(199, 149));
    ucam->onAuxRectChanged(view, AuxRectExposure);
    OrvixcamRect sensor{};
    ASSERT_EQ(g_lib->Vandrelcam_get_AEAuxRect(ucam->cameraHandle(), &sensor), S_OK);
    // The view's columns 100 to 199 are mirrored on a sensor 1280 wide: left is 1280 - 200 = 1080
    // and right is 1280 - 100 = 1180.
    EXPECT_EQ(sensor.left, 1280 - 200);
    EXPECT_EQ(sensor.right, 1280 - 100);
    // Makes the wrapper take the rectangle from the camera, so the comparison below covers the way
    // back through the flip as well.
    ucam->onPanelHideStatusChanged(AuxRectExposure);  // read back from the camera
    QRect exposure, balance;
    ucam->getRects(exposure, balance);
    EXPECT_EQ(exposure, view);
    ucam->closeDevice();
    ASSERT_EQ(ucam->openDevice(), 0);
    QRect again, balanceAgain;
    ucam->getRects(again, balanceAgain);
    // The view rectangle comes back unchanged only if the flip and the region are both restored
    // and fit each other.
    EXPECT_EQ(again, view);
    EXPECT_EQ(balanceAgain, balance);
}

TEST_F(UcamStreamTest, EventsOutsideTheRoadsChangeNothing) {
    openInWindow(modelids::kModel09);
    ASSERT_TRUE(framesArrive(1));
    events.clear();
    // A full copy, not a reference, so it keeps the old values to compare with after the events.
    const CameraParam before = ucam->curParams;
    const unsigned frames = ucam->shownFrameCount();
    // The handler is called directly, without the event loop running, so no live frame can arrive
    // in between and blur the comparison of the frame count.
    for (uint code : {0x81u, 0x82u, 0x3u, 0x6u}) ucam->onEventCome(code, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(ucam->isOpen());
    EXPECT_EQ(ucam->shownFrameCount(), frames);
    // Goes through the table of stored settings, so a slot added there is covered here without a
    // change.
    for (const StoredParamKey& k : kStoredParamKeys)
        EXPECT_EQ((before.*k.slot).value, (ucam->curParams.*k.slot).value) << k.key;
    {
        // A device error closes the camera in the control panel and is told.
        apptest::ModalResponder told(apptest::pressButton(MsgOk));
        // From here on the control panel no longer has the camera, so ucam must not be used again;
        // the checks below look only at the panel and the recorded events.
        ucam->onEventCome(0x80, 0);
        EXPECT_EQ(told.texts().size(), 1);
    }
    EXPECT_EQ(MainWindowTestAccess::ctrlPanel(*window)->camera(), nullptr);
    EXPECT_EQ(events, (Events{{EventError, ErrorDevice}}));
}

}  // namespace
}  // namespace ucamtest
