// The live view on the main road: a simulated camera on the simulated bus,
// opened and streamed through the real camera library in pull mode by the
// test's own loop, its frames presented in the live view tab of the main
// window; and pictures of a live, an image and a FITS tab for a person to
// look at (under Xvfb with QT_QPA_PLATFORM=xcb they show the X rendering).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLibrary>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "camera/base/camera.h"
#include "camera/control/ctrl_panel.h"
#include "common/message_box.h"
#include "files/fits.h"
#include "files/raw_buffer.h"
#include "measure/calibration_dlg.h"
#include "measure/measure_manager.h"
#include "shell/main_window.h"
#include "shell/status_bar_item.h"
#include "shell/tab_widget.h"
#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/usbsim.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/placed_shapes.h"
#include "tests/app/support/screenshot_support.h"
#include "tests/app/support/view_test_support.h"
#include "vandrelcam.h"
#include "views/image_view.h"
#include "views/present_widget.h"
#include "views/video_view.h"

namespace {

namespace usbsim = vandrel::usbsim;
using Access = MainWindowTestAccess;

// The camera library's entries the pull loop uses, from the library the
// program bound beside the test.
struct CameraLibrary {
    CameraLibrary() : library(QCoreApplication::applicationDirPath() + "/libvandrelcam") {}
    template <typename Fn>
    Fn entry(const char* name) {
        return reinterpret_cast<Fn>(library.resolve(name));
    }
    QLibrary library;
};

usbsim::Device plugSceneCamera() {
    const auto& identity = vandrel::modelids::Identity(vandrel::modelids::kModel09);
    usbsim::PlugSpec spec;
    spec.productId = identity.usb3[0] ? identity.usb3[0] : identity.usb2[0];
    spec.speed = identity.usb3[0] ? LIBUSB_SPEED_SUPER : LIBUSB_SPEED_HIGH;
    auto profile = std::make_shared<usbsim::DirectCmosProfile>(vandrel::modelids::kModel09);
    profile->ShowScene();
    spec.profile = profile;
    usbsim::Device device = usbsim::Plug(spec);
    device.SetJournalling(false);
    return device;
}

class LiveViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        usbsim::Reset();
        apptest::clearStore();
    }
    void TearDown() override {
        usbsim::Reset();
        apptest::clearStore();
    }
};

TEST_F(LiveViewTest, TheLiveViewShowsTheCamerasFrames) {
    plugSceneCamera();
    CameraLibrary lib;
    auto enumerate = lib.entry<decltype(&Vandrelcam_EnumV2)>("Vandrelcam_EnumV2");
    auto open = lib.entry<decltype(&Vandrelcam_Open)>("Vandrelcam_Open");
    auto size = lib.entry<decltype(&Vandrelcam_get_Size)>("Vandrelcam_get_Size");
    auto option = lib.entry<decltype(&Vandrelcam_put_Option)>("Vandrelcam_put_Option");
    auto start = lib.entry<decltype(&Vandrelcam_StartPullModeWithCallback)>(
        "Vandrelcam_StartPullModeWithCallback");
    auto pull = lib.entry<decltype(&Vandrelcam_PullImage)>("Vandrelcam_PullImage");
    auto stop = lib.entry<decltype(&Vandrelcam_Stop)>("Vandrelcam_Stop");
    auto close = lib.entry<decltype(&Vandrelcam_Close)>("Vandrelcam_Close");
    ASSERT_TRUE(enumerate && open && size && option && start && pull && stop && close);

    OrvixcamDeviceV2 devices[VANDRELCAM_MAX]{};
    ASSERT_EQ(enumerate(devices), 1u);
    HVandrelcam camera = open(devices[0].id);
    ASSERT_NE(camera, nullptr);
    unsigned width = 0, height = 0;
    ASSERT_EQ(size(camera, &width, &height), S_OK);
    // Rows top first, red first: the order the live view's image keeps.
    option(camera, VANDRELCAM_OPTION_UPSIDE_DOWN, 1);

    MainWindow window(nullptr);
    window.resize(1100, 800);
    window.show();
    ZxCtrlPanel* panel = Access::ctrlPanel(window);
    panel->openCamera(std::make_unique<ZxCamera>(QString::fromUtf8(devices[0].displayname),
                                                 QSize(width, height), QSize(width, height)));
    auto* live = qobject_cast<ZxVideoView*>(window.videoView());
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(window.curView(), live);
    EXPECT_EQ(Access::tabs(window)->tabText(0), QString::fromUtf8(devices[0].displayname));
    EXPECT_EQ(live->getCanvasSize(), QSize(width, height));

    ASSERT_EQ(start(camera, nullptr, nullptr), S_OK);
    std::vector<uint8_t> frame(size_t(rawRowBytes(int(width))) * height);
    int presented = 0;
    QElapsedTimer clock;
    clock.start();
    while (presented < 8 && clock.elapsed() < 20000) {
        unsigned w = 0, h = 0;
        if (pull(camera, frame.data(), 24, &w, &h) == S_OK) {
            // What the camera wrapper does on each frame: a view that is no
            // image view gets the frame.
            ZxView* current = window.curView();
            if (current && current->type() != ViewImage)
                current->present(frame.data(), int(w), int(h));
            ++presented;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    stop(camera);
    close(camera);
    ASSERT_EQ(presented, 8) << "frames pulled within 20 s";

    // The live view holds the last frame, pixel for pixel.
    ZxPresentWidget* widget = live->presentWidget();
    const int row = rawRowBytes(int(width));
    for (QPoint p : {QPoint(0, 0), QPoint(int(width) / 2, int(height) / 3),
                     QPoint(int(width) - 1, int(height) - 1)}) {
        const uint8_t* pixel = frame.data() + size_t(p.y()) * row + size_t(p.x()) * 3;
        EXPECT_EQ(widget->getImageValue(p.x(), p.y()), qRgb(pixel[0], pixel[1], pixel[2]))
            << p.x() << "," << p.y();
    }
    // The scene is a photograph, not a flat field.
    EXPECT_NE(widget->getImageValue(10, 10),
              widget->getImageValue(int(width) / 2, int(height) / 2));
    EXPECT_EQ(Access::statusItems(window)[3]->text(),
              QStringLiteral("%1 x %2").arg(width).arg(height));
    apptest::addPlacedShape(*live->getMManager(), {Circle, QPointF(width / 2.0, height / 2.0)});
    EXPECT_FALSE(APPTEST_SHOOT(window, "view_tab_live.png").isEmpty());
}

// An image tab with shapes and a FITS tab, as a user sees them.
TEST_F(LiveViewTest, PicturesOfAnImageAndAFitsTab) {
    QTemporaryDir dir;
    const QImage photo(viewtest::documentPath("photo.png"));
    const QImage large = photo.scaled(640, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB888);
    const QString png = dir.filePath(QStringLiteral("specimen.png"));
    ASSERT_TRUE(large.save(png));
    // A deep FITS image: the photograph's green channel times 200.
    std::vector<uint16_t> deep(size_t(large.width()) * large.height());
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x)
            deep[size_t(y) * large.width() + x] = uint16_t(qGreen(large.pixel(x, y)) * 200);
    const QString fits = dir.filePath(QStringLiteral("specimen_deep.fits"));
    ASSERT_TRUE(CFits::io().write(fits.toUtf8().constData(), large.width(), large.height(),
                                  deep.data(), 1, 16));

    MainWindow window(nullptr);
    window.resize(1100, 800);
    window.show();
    window.onInfoBtnClicked();  // the measurement table under the views
    window.onShowImage(QFileInfo(png));
    auto* image = qobject_cast<ZxImageView*>(window.curView());
    ASSERT_NE(image, nullptr);
    apptest::PlacedShape rect;
    rect.type = Rect;
    rect.position = QPointF(200, 150);
    rect.name = QStringLiteral("R1");
    apptest::PlacedShape point = rect;
    point.type = Point;
    point.position = QPointF(420, 300);
    point.name = QStringLiteral("P1");
    apptest::addPlacedShape(*image->getMManager(), rect);
    apptest::addPlacedShape(*image->getMManager(), point);
    window.onShowImage(QFileInfo(fits));
    ZxTabWidget* tabs = Access::tabs(window);
    ASSERT_EQ(tabs->count(), 2);
    tabs->setCurrentIndex(0);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("specimen.png*"));
    EXPECT_FALSE(APPTEST_SHOOT(window, "view_tab_image.png").isEmpty());
    // The calibration dialog over the image, a 300-pixel line measured.
    image->setScale(1.0);
    window.onCalibrationClicked();
    auto* calibration = window.findChild<ZxCalibrationDlg*>();
    ASSERT_NE(calibration, nullptr);
    emit image->getMManager()->calibrationLengthChanged(300);
    calibration->actualLengthEdit()->setText(QStringLiteral("30"));
    calibration->unitBox()->setCurrentIndex(1);
    calibration->magnificationBox()->setEditText(QStringLiteral("20X"));
    EXPECT_FALSE(APPTEST_SHOOT(*calibration, "calibration_dialog.png").isEmpty());
    calibration->reject();
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(APPTEST_SHOOT(window, "view_tab_fits.png").isEmpty());
    viewtest::ScriptedDialogs dialogs({apptest::pressButton(MsgNo)});
    EXPECT_TRUE(tabs->closeAll(-1));
}

}  // namespace
