// The UVC camera in the program's main window as a user meets it, on the
// camera scripts/run plugs (0547:ab01 with the dralix tunnel) behind the
// simulated V4L2 device: listed, opened by a click on its line, the live
// view showing the scene, the exposure panel starting at the camera's own
// time and gain and its sliders, dragged, changing the picture, a snapshot
// and a recording saved by their buttons, and the camera unplugged closing
// with the removal error.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

#include "camera/control/ctrl_panel.h"
#include "common/map_loader.h"
#include "panels/cam_list_label.h"
#include "panels/cam_list_panel.h"
#include "panels/capture/capture_panel.h"
#include "panels/capture/save_panel.h"
#include "panels/exposure/exp_sliders_panel.h"
#include "panels/nav_bar.h"
#include "shell/main_window.h"
#include "shell/set_dlg.h"
#include "shell/tab_widget.h"
#include "tests/app/camera/uvc/uvc_v4l2_support.h"
#include "tests/app/support/screenshot_support.h"
#include "tests/vandrelnam/video_file_reader.h"
#include "views/video_view.h"

namespace v4l2test {
namespace {

using Access = MainWindowTestAccess;

// A drag of the slider's handle to `value`, as a mouse does it.
void dragSlider(QSlider& slider, int value) {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = option.sliderValue = slider.value();
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option,
                                                        QStyle::SC_SliderHandle, &slider);
    const QRect groove = slider.style()->subControlRect(QStyle::CC_Slider, &option,
                                                        QStyle::SC_SliderGroove, &slider);
    const int span = groove.width() - handle.width();
    const int x = groove.x() + handle.width() / 2 +
                  QStyle::sliderPositionFromValue(slider.minimum(), slider.maximum(), value, span);
    const QPoint from = handle.center(), to(x, from.y());
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, slider.mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&slider, &move);
    }
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, to);
}

class UvcWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        v4l2sim::Reset();
        apptest::clearStore();
        sim = plugged.add(specOf(kKind6));
        window = std::make_unique<MainWindow>(nullptr);
        window->resize(1280, 900);
        window->show();
        panel = Access::ctrlPanel(*window);
    }
    void TearDown() override {
        panel->closeDevice();
        window.reset();
        v4l2sim::Reset();
    }
    // The camera's line in the camera list.
    ZxLabel* uvcLine() const {
        for (ZxLabel* line : panel->camListPanel()->findChildren<ZxLabel*>())
            if (line->type() == CamEntryUvc && line->text() == kName) return line;
        return nullptr;
    }
    static constexpr const char* kName = "Simulated UVC camera";
    ZxSCamera* open() const { return dynamic_cast<ZxSCamera*>(panel->camera()); }
    bool shown(unsigned count) const {
        const unsigned from = open()->frameCount();
        return waitFor([&] { return open()->frameCount() >= from + count; });
    }
    double level() const {
        const ZxSCamera* cam = open();
        return meanLevel(cam->frameData(), cam->width(), cam->height());
    }

    PluggedV4l2 plugged;
    v4l2sim::Camera sim;
    apptest::ModalResponder responder{apptest::acceptDialog()};
    std::unique_ptr<MainWindow> window;
    ZxCtrlPanel* panel = nullptr;
};

TEST_F(UvcWindowTest, TheCameraStreamsTheSceneAndItsExposureSlidersChangeThePicture) {
    // Listed once the device-node folder's news reached the program, the
    // only UVC camera.
    const auto uvcLines = [&] {
        int n = 0;
        for (ZxLabel* line : panel->camListPanel()->findChildren<ZxLabel*>())
            n += line->type() == CamEntryUvc;
        return n;
    };
    ASSERT_TRUE(waitFor([&] { return uvcLine() && uvcLines() == 1; }));
    QTest::mouseClick(uvcLine(), Qt::LeftButton);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(open()->camType(), 6);
    ASSERT_TRUE(shown(5));
    EXPECT_EQ(window->curView(), window->videoView());
    EXPECT_EQ(QSize(open()->width(), open()->height()), QSize(1280, 720));

    // The exposure panel, unfolded as its header's click does, shows the
    // camera's own time (30 ms) and gain (1x).
    auto* exposure = dynamic_cast<ZxExpSlidersPanel*>(panel->curExpPanel());
    ASSERT_NE(exposure, nullptr);
    if (exposure->isCollapse()) QTest::mouseClick(exposure->navBar(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(exposure->expTimeButton()->text(), QStringLiteral("30.00ms"));
    EXPECT_EQ(exposure->gainLabel()->text(), QStringLiteral("1.00"));
    EXPECT_EQ(open()->curParams.expTime.value, 30);
    EXPECT_EQ(open()->curParams.expGain.value, 100);
    APPTEST_SHOOT(*window, "uvc_v4l2_exposure_at_open.png");

    // Automatic exposure off, then the sliders: less time, then more gain.
    ASSERT_TRUE(exposure->autoExpBox()->isChecked());
    QTest::mouseClick(exposure->autoExpBox(), Qt::LeftButton);
    ASSERT_FALSE(exposure->autoExpBox()->isChecked());
    ASSERT_TRUE(exposure->expTimeSlider()->isEnabled());
    ASSERT_TRUE(shown(6));
    const double at30 = level();
    dragSlider(*exposure->expTimeSlider(), open()->real2Slider(10));
    ASSERT_TRUE(shown(6));
    const double at10 = level();
    EXPECT_LT(open()->curParams.expTime.value, 15);
    EXPECT_LT(at10, at30 * 0.6) << "a third of the time darkens the picture";
    dragSlider(*exposure->gainSlider(), 300);
    ASSERT_TRUE(shown(6));
    EXPECT_GT(open()->curParams.expGain.value, 200);
    EXPECT_GT(level(), at10 * 1.8) << "thrice the gain brightens it";
    window->videoView()->fitWindow();
    apptest::spin(300);
    APPTEST_SHOOT(*window, "uvc_v4l2_live_view.png");

    // A snapshot, which opens in a tab of its own, and two seconds of
    // recording, by their buttons.
    QTemporaryDir folder;
    SSParam save;
    save.imagePath = save.videoPath = folder.path();
    Access::setDlg(*window)->savePanel()->setParams(save);
    auto* capture = dynamic_cast<ZxCapturePanel*>(panel->curCapturePanel());
    ASSERT_NE(capture, nullptr);
    QSignalSpy snaps(open(), &ZxCamera::imageCaptured);
    const int tabs = Access::tabs(*window)->count();
    QTest::mouseClick(capture->captureButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return snaps.count() == 1; }));
    const QImage snap = snaps[0][0].value<QImage>();
    EXPECT_EQ(snap.size(), QSize(1280, 720));
    EXPECT_EQ(Access::tabs(*window)->count(), tabs + 1);
    QTest::mouseClick(capture->recordButton(), Qt::LeftButton);
    ASSERT_TRUE(open()->isRecording());
    apptest::spin(2000);
    QTest::mouseClick(capture->recordButton(), Qt::LeftButton);
    EXPECT_FALSE(open()->isRecording());
    const QStringList videos = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(videos.size(), 1);
    const vntest::VideoFile video = vntest::ReadMp4(folder.filePath(videos[0]).toStdString());
    ASSERT_TRUE(video.ok) << qPrintable(videos[0]);
    EXPECT_EQ(QSize(video.width, video.height), QSize(1280, 720));
    // Frames came while recording (how many a slow, instrumented run makes
    // in two seconds is no matter here).
    EXPECT_GE(video.frames.size(), 5u);
    // Its frames are the scene as the live view showed it: the snapshot's
    // level, within what the compression and the noise move.
    double sum = 0;
    for (uint8_t v : video.frames.back()) sum += v;
    const double videoLevel = sum / double(video.frames.back().size());
    const QImage rgb = snap.convertToFormat(QImage::Format_RGB888);
    EXPECT_NEAR(videoLevel, meanLevel(rgb.constBits(), 1280, 720), 6.0);

    // Taken away while it streams: closed, with the removal error.
    QSignalSpy errors(panel, &ZxCtrlPanel::errorOccured);
    sim.Unplug();
    ASSERT_TRUE(waitFor([&] { return panel->camera() == nullptr; }));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].value<eErrors>(), ErrorRemoved);
    EXPECT_EQ(uvcLine(), nullptr);
}

}  // namespace
}  // namespace v4l2test
