#pragma once
// The program as a user meets it: the real main window, the real camera
// library on the simulated bus and cameras that look at the built-in scene,
// plugged by name as scripts/run plugs them before the program starts. Tests
// act through the real widgets (a click on a camera's line, keys on a box)
// and read what the live view shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <memory>
#include <string>

#include "camera/base/lib_loader.h"
#include "camera/control/ctrl_panel.h"
#include "camera/usb/zx_ucamera.h"
#include "panels/cam_list_label.h"
#include "panels/cam_list_panel.h"
#include "shell/main_window.h"
#include "sim/usb/usbsim.h"
#include "tests/app/support/app_test_support.h"
#include "views/present_widget.h"
#include "views/video_view.h"

namespace usertest {

namespace usbsim = vandrel::usbsim;
using Access = MainWindowTestAccess;

class SceneWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        usbsim::Reset();
        apptest::clearStore();
    }
    void TearDown() override {
        if (panel) panel->closeDevice();
        window.reset();
        usbsim::Reset();
        apptest::clearStore();
    }

    // The camera of that name on the bus before the program starts.
    void plug(const std::string& name) {
        ASSERT_TRUE(usbsim::PlugNamed(name, ++m_address)) << name;
    }
    void startProgram() {
        window = std::make_unique<MainWindow>(nullptr);
        window->resize(1100, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        panel = Access::ctrlPanel(*window);
    }

    // The lines of the camera list, in order, as shown.
    QList<ZxLabel*> cameraLines() const {
        QList<ZxLabel*> lines;
        for (ZxLabel* label : panel->camListPanel()->findChildren<ZxLabel*>())
            if (label->isVisible()) lines << label;
        return lines;
    }
    // A click on the first camera's line, as a user opens a camera; the
    // opened USB camera once its first frames are shown. A list made again
    // (the library reports plugging late) shows its lines a moment later.
    ZxUCamera* clickFirstCamera() {
        EXPECT_TRUE(apptest::waitFor([&] { return !cameraLines().isEmpty(); }, 5000))
            << "no camera is listed";
        const QList<ZxLabel*> lines = cameraLines();
        if (lines.isEmpty()) return nullptr;
        QTest::mouseClick(lines.first(), Qt::LeftButton);
        auto* camera = dynamic_cast<ZxUCamera*>(panel->camera());
        EXPECT_NE(camera, nullptr) << "no USB camera opened";
        if (!camera) return nullptr;
        EXPECT_TRUE(apptest::waitFor([&] { return framesDelivered() >= 2; }, 60000))
            << "no frame within 60 s";
        return camera;
    }

    HVandrelcam handle() const {
        auto* camera = dynamic_cast<ZxUCamera*>(panel->camera());
        return camera ? camera->cameraHandle() : nullptr;
    }
    // Frames the library delivered since streaming (re)started.
    unsigned framesDelivered() const {
        unsigned frames = 0, ms = 0, total = 0;
        if (!handle() || g_lib->Vandrelcam_get_FrameRate(handle(), &frames, &ms, &total) < 0)
            return 0;
        return total;
    }
    // Runs the event loop until `count` more frames came (or `ms` passed).
    bool waitFrames(unsigned count, int ms = 60000) {
        const unsigned until = framesDelivered() + count;
        return apptest::waitFor([&] { return framesDelivered() >= until; }, ms);
    }

    ZxVideoView* liveView() const { return qobject_cast<ZxVideoView*>(window->videoView()); }
    // What the live view shows now, pixel for pixel.
    QImage liveImage() const {
        ZxVideoView* view = liveView();
        if (!view) return QImage();
        const QSize size = view->getCanvasSize();
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, view->presentWidget()->getImageValue(x, y));
        return image;
    }

    std::unique_ptr<MainWindow> window;
    ZxCtrlPanel* panel = nullptr;
    apptest::ModalResponder responder{apptest::acceptDialog()};

  private:
    uint8_t m_address = 0;
};

}  // namespace usertest
