// The UVC camera's frames: the hand-over from the capture thread, the frame
// road on the GUI thread into the main window's live view, software flips,
// snapshots and quick saves, preview changes and closing while frames flow.
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include "camera/control/ctrl_panel.h"
#include "panels/capture/save_panel.h"
#include "shell/main_window.h"
#include "shell/set_dlg.h"
#include "tests/app/camera/uvc/zx_scamera_fixture.h"
#include "tests/app/support/screenshot_support.h"
#include "views/aux_rect.h"
#include "views/present_widget.h"
#include "views/video_view.h"

namespace scamtest {
namespace {

using Access = MainWindowTestAccess;

// offer() answers whether the caller has to post a delivery call, not whether the frame was taken,
// and take() fetches the waiting frame. The steps share one hand-over, so their order matters:
// each expectation builds on the state left by the lines before it.
TEST(ScamHandOff, OnlyFramesOfTheAcceptedSizeAreTakenAndTheNewestWins) {
    ZxSFrameHandOff handOff;
    // The fill values 1, 2 and 0 tell afterwards whose bytes arrived in the target.
    std::vector<uchar> a(frameRowBytes(2) * 2, 1), b(a.size(), 2), frame(a.size(), 0);
    EXPECT_FALSE(handOff.offer(a.data(), 2, 2));  // not started
    handOff.start(2, 2);
    EXPECT_FALSE(handOff.take(frame));
    EXPECT_FALSE(handOff.offer(a.data(), 3, 2));
    EXPECT_FALSE(handOff.offer(nullptr, 2, 2));
    EXPECT_TRUE(handOff.offer(a.data(), 2, 2));   // one call posted
    // False here does not mean refused. b replaced the waiting a, which the overwritten count and
    // the take below confirm, and the call posted for a will deliver b.
    EXPECT_FALSE(handOff.offer(b.data(), 2, 2));  // it is still to come: no second
    EXPECT_EQ(handOff.overwritten(), 1u);
    ASSERT_TRUE(handOff.take(frame));
    EXPECT_EQ(frame, b);
    EXPECT_FALSE(handOff.take(frame));
    // Three bytes cannot hold a 2 x 2 frame, so take() must refuse this target although a frame is
    // waiting.
    std::vector<uchar> wrong(3);
    // True again, because the successful take used up the call posted before.
    EXPECT_TRUE(handOff.offer(a.data(), 2, 2));
    EXPECT_FALSE(handOff.take(wrong));
    handOff.stop();
    EXPECT_FALSE(handOff.take(frame));  // a stopped hand-over holds nothing
    EXPECT_FALSE(handOff.offer(a.data(), 2, 2));
    // A size with a zero side must not open the hand-over, so it stays as closed as stop() left
    // it.
    handOff.start(0, 5);
    EXPECT_FALSE(handOff.accepting());

    // A producer that can swap its buffer in is never copied from.
    handOff.start(2, 2);
    std::vector<uchar> producer(a.size(), 7);
    // Swapping vectors exchanges their storage and leaves the bytes at their address. If the frame
    // taken later starts at this address, the buffer itself travelled from producer to hand-over
    // to target.
    const uchar* bytes = producer.data();
    // The return value tells offer() whether the exchange took place. On false it has to copy from
    // the pointer it was given.
    const auto swapIn = [&](std::vector<uchar>& back) {
        producer.swap(back);
        return true;
    };
    // The counter runs on over the life of the hand-over, so the checks compare with this value
    // and not with zero.
    const unsigned long long copies = handOff.copied();
    EXPECT_TRUE(handOff.offer(producer.data(), 2, 2, swapIn));
    ASSERT_TRUE(handOff.take(frame));
    EXPECT_EQ(frame.data(), bytes);
    EXPECT_EQ(frame, std::vector<uchar>(a.size(), 7));
    EXPECT_EQ(handOff.copied(), copies);
    // One that cannot is copied from.
    EXPECT_TRUE(handOff.offer(b.data(), 2, 2, [](std::vector<uchar>&) { return false; }));
    ASSERT_TRUE(handOff.take(frame));
    EXPECT_EQ(frame, b);
    EXPECT_EQ(handOff.copied(), copies + 1);
}

// Puts a simulated camera into a real main window. The window's control panel owns the camera
// after openInWindow(); the tests work through a borrowed reference, which must not be used once
// the panel has closed the camera.
class ScamStreamTest : public ScamTest {
  protected:
    void SetUp() override {
        ScamTest::SetUp();
        window = std::make_unique<MainWindow>(nullptr);
    }
    void TearDown() override {
        // The camera goes before the window that shows it, and both go before the base class takes
        // down what its SetUp() made.
        if (window) Access::ctrlPanel(*window)->closeCamera();
        window.reset();
        ScamTest::TearDown();
    }
    // The camera opened and shown in the main window's live view.
    ZxSCamera& openInWindow(Ids ids) {
        plug(ids);
        auto cam = std::make_unique<ZxSCamera>(tagZXSCMOSDev{idText(ids), "Sim camera"});
        // Taken before the move below, which leaves cam empty.
        ZxSCamera* raw = cam.get();
        // Connected before openDevice(), so that events sent while opening are recorded too. Tests
        // that compare the whole list clear it first.
        QObject::connect(raw, &ZxCamera::sendEvent,
                         [this](eEvent e, int v) { events.emplace_back(int(e), v); });
        EXPECT_EQ(raw->openDevice(), 0);
        Access::ctrlPanel(*window)->openCamera(std::move(cam));
        scam = raw;
        return *raw;
    }
    // Waits for count further frames, counted from the call: at frame count 7, shown(3) waits for
    // 10. Gives false if they do not come in time.
    bool shown(unsigned count) {
        const unsigned from = scam->frameCount();
        return waitFor([&] { return scam->frameCount() >= from + count; });
    }
    // Pixel (x, y) of the frame buffer as R, G, B.
    std::array<int, 3> pixel(int x, int y) const {
        // Rows are frameRowBytes(width) apart and pixels 3 bytes, so (80, 10) lies 10 rows and 240
        // bytes in. Nothing checks the range: the caller needs a delivered frame and a point
        // inside it.
        const uchar* p = scam->frameData() + y * frameRowBytes(scam->width()) + 3 * x;
        return {p[0], p[1], p[2]};
    }
    // Sends pictures and videos into the temporary folder. With these types the tests below find
    // *.png and *.ser files there. Call it before capturing or recording.
    void saveToFolder() {
        SSParam params;
        params.imagePath = params.videoPath = folder.path();
        params.imageType = 1;
        params.videoType = 1;
        Access::setDlg(*window)->savePanel()->setParams(params);
    }

    std::unique_ptr<MainWindow> window;
    // Borrowed from the control panel, and set anew by each openInWindow().
    ZxSCamera* scam = nullptr;
    QTemporaryDir folder;
};

constexpr std::array<int, 3> kWhite{255, 255, 255}, kBlack{0, 0, 0}, kYellow{255, 255, 0};

TEST_F(ScamStreamTest, TheGeneratorsFramesReachTheLiveViewOnTheGuiThread) {
    ZxSCamera& cam = openInWindow(kPlain);
    ASSERT_TRUE(shown(5));
    EXPECT_EQ(QSize(cam.width(), cam.height()), QSize(1280, 720));
    // Colour bars: white at the left, yellow next, black at the right.
    EXPECT_EQ(pixel(80, 10), kWhite);
    // Eight bars over 1280 pixels are 160 wide each, so 80, 240 and 1200 are the centres of the
    // first, second and last.
    EXPECT_EQ(pixel(240, 10), kYellow);
    EXPECT_EQ(pixel(1200, 10), kBlack);
    EXPECT_GT(cam.shownFps(), 0.0f);
    // Every frame changed places with the capture object's buffer: no copy.
    EXPECT_EQ(cam.handOff().copied(), 0u);
    EXPECT_FALSE(cam.fpsInfo().endsWith(QStringLiteral(": 0"))) << qPrintable(cam.fpsInfo());
    ZxView* live = window->curView();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->type(), ViewVideo);
    EXPECT_EQ(live->getFrameSize(), QSize(1280, 720));
    // The frame road runs where the camera lives: the GUI thread.
    EXPECT_EQ(cam.thread(), QThread::currentThread());
    window->resize(1000, 800);
    window->show();
    // Lets the resize and show events run, so that fitWindow() works with the final view size.
    spin(200);
    live->fitWindow();
    spin(1200);  // the status bar's rate, refreshed once a second
    APPTEST_SHOOT(*window, "scamera_live_view.png");
}

TEST_F(ScamStreamTest, SoftwareFlipsTurnTheFrameOnADeviceThatCannotFlip) {
    const struct {
        Ids ids;
        bool software;
    } cases[] = {{kPlain, true}, {kWithXu, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.software ? "software" : "device");
        ZxSCamera& cam = openInWindow(c.ids);
        ASSERT_EQ(cam.softwareHFlip(), c.software);
        // Drops the requests made while opening, so that what the journal holds next comes from
        // the flip.
        sim->device.ClearJournal();
        cam.onHFlipClicked(true);
        // Only a device that flips is told (read before the poll can run).
        EXPECT_EQ(sim->classRequests().empty(), c.software);
        ASSERT_TRUE(shown(3));
        // Mirrored, column 80 shows what was at 1280 - 1 - 80 = 1199, inside the black bar. The
        // simulated device is told to flip but sends the same picture, so white proves that the
        // software did not flip as well.
        EXPECT_EQ(pixel(80, 10), c.software ? kBlack : kWhite);
        cam.onHFlipClicked(false);
        ASSERT_TRUE(shown(3));
        EXPECT_EQ(pixel(80, 10), kWhite);
        // Ends the life of cam; the next round plugs in and opens another device.
        Access::ctrlPanel(*window)->closeCamera();
    }
}

TEST_F(ScamStreamTest, AutomaticExposureShowsTheExposureRegionWhereTheDeviceHasOne) {
    const struct {
        Ids ids;
        bool region;
    } cases[] = {{kWithXu, true}, {kPlain, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region ? "extension unit" : "plain");
        ZxSCamera& cam = openInWindow(c.ids);
        auto* live = qobject_cast<ZxVideoView*>(window->curView());
        ASSERT_NE(live, nullptr);
        ZxAuxRect* region = live->presentWidget()->aeRect();
        ASSERT_NE(region, nullptr);
        // Hidden beforehand, so that a visible region can only come from the call below.
        region->m_hidden = true;
        cam.onAutoExpStateChanged(1);
        EXPECT_EQ(region->m_hidden, !c.region);
        EXPECT_EQ(cam.curParams.autoExp.value, 1);
        cam.onAutoExpStateChanged(0);
        EXPECT_TRUE(region->m_hidden);
        EXPECT_EQ(cam.curParams.autoExp.value, 0);
        Access::ctrlPanel(*window)->closeCamera();
    }
}

TEST_F(ScamStreamTest, SnapshotAndQuickSaveTakeTheNextFrame) {
    ZxSCamera& cam = openInWindow(kPlain);
    ASSERT_TRUE(shown(1));
    saveToFolder();
    QSignalSpy snaps(&cam, &ZxCamera::imageCaptured);
    // Switched on before the click, so that one request gives both the signal and the file.
    cam.enableQuickSave(true);
    cam.onCaptureImageClicked(true);
    ASSERT_TRUE(waitFor([&] { return snaps.count() == 1; }));
    const QImage snap = snaps[0][0].value<QImage>();
    EXPECT_EQ(snap.size(), QSize(1280, 720));
    EXPECT_EQ(snap.pixelColor(80, 10), QColor(255, 255, 255));
    const QStringList saved = QDir(folder.path()).entryList({"*.png"}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(QImage(folder.filePath(saved[0])).size(), QSize(1280, 720));
    // Two more frames without a second signal show that the request is cleared once it is served.
    ASSERT_TRUE(shown(2));
    EXPECT_EQ(snaps.count(), 1);  // served once
}

TEST_F(ScamStreamTest, PreviewChangesWhileFramesFlowGiveFramesOfTheNewSize) {
    ZxSCamera& cam = openInWindow(kPlain);
    ASSERT_TRUE(shown(2));
    for (int round = 0; round < 6; ++round) {
        // Runs 1, 0, 1, 0, 1, 0. The camera starts at index 0, so each round is a real change, and
        // the last one ends at 0 again.
        const int index = (round + 1) % 2;
        events.clear();
        cam.onCurPreviewResIndexChanged(index);
        EXPECT_EQ(events, (Events{{26, 0}})) << round;
        const QSize expected = index ? QSize(640, 480) : QSize(1280, 720);
        EXPECT_EQ(QSize(cam.width(), cam.height()), expected);
        // Checked before a new frame is awaited: size and buffer must already fit when the call
        // returns.
        EXPECT_EQ(cam.frameBytes(), size_t(frameRowBytes(expected.width()) * expected.height()));
        ASSERT_TRUE(shown(2)) << round;
        // A sixteenth of the width is the centre of the first bar at either size: 80 of 1280, 40
        // of 640.
        EXPECT_EQ(pixel(expected.width() / 16, 5), kWhite);
        EXPECT_EQ(cam.curParams.snapRes.value, index);
    }
    events.clear();
    cam.onCurPreviewResIndexChanged(0);  // the current one: nothing
    cam.onCurPreviewResIndexChanged(-1);
    EXPECT_TRUE(events.empty());
}

TEST_F(ScamStreamTest, ClosingStopsRecordingProcessingAndDelivery) {
    ZxSCamera& cam = openInWindow(kPlain);
    ASSERT_TRUE(shown(2));
    saveToFolder();
    QSignalSpy started(&cam, &ZxCamera::startedRecVideo);
    QSignalSpy stopped(&cam, &ZxCamera::stopedRecVideo);
    events.clear();
    cam.onRecordVideoClicked(true);
    EXPECT_EQ(events, (Events{{32, 0}}));
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started[0][0].toInt(), 0);
    ASSERT_TRUE(shown(3));
    // Started while the recording still runs, so that the close has both to end.
    cam.doProcess(AdvEdf);
    ASSERT_TRUE(cam.isProcessing());
    ASSERT_TRUE(shown(2));
    // Closes the device directly and not through the panel, so the camera object lives on and its
    // state can be read.
    cam.closeDevice();
    EXPECT_FALSE(cam.isRecording());
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_FALSE(cam.isProcessing());
    EXPECT_FALSE(cam.isStreaming());
    EXPECT_EQ(cam.device(), nullptr);
    const quint32 count = cam.frameCount();
    // Runs the event loop, so that a delivery still posted at the close would get its chance to
    // raise the count.
    spin(200);
    EXPECT_EQ(cam.frameCount(), count);
    EXPECT_EQ(QDir(folder.path()).entryList({"*.ser"}, QDir::Files).size(), 1);
}

// Repeated because the moment of the close relative to the capture thread differs from round to
// round.
TEST_F(ScamStreamTest, ACameraDeletedWhileFramesFlowLeavesNothingBehind) {
    for (int round = 0; round < 3; ++round) {
        ZxSCamera& cam = openInWindow(kPlain);
        ASSERT_TRUE(shown(1));
        // Frames keep coming up to the close; calls still posted die with it.
        spin(30);
        (void)cam;
        Access::ctrlPanel(*window)->closeCamera();
        // Runs the event loop after the camera is gone; a call left behind for it would be
        // executed here.
        spin(50);
    }
}

}  // namespace
}  // namespace scamtest
