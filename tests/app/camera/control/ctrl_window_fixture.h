#pragma once
// The control panel inside the program's main window, with the real camera
// library on the simulated bus and UVC cameras listed from it (their frames
// from the generator). The boxes and dialogs the window shows are answered:
// by `onDialog` when a test sets it, else accepted.
#include <QApplication>
#include <functional>
#include <memory>

#include "camera/control/ctrl_panel.h"
#include "camera/uvc/uvc_generator_backend.h"
#include "camera/uvc/uvc_libusb_device_source.h"
#include "camera/uvc/uvc_libusb_transport.h"
#include "camera/uvc/zx_scamera.h"
#include "shell/main_window.h"
#include "tests/app/camera/usb/zx_ucamera_fixture.h"

namespace ucamtest {

class CtrlWindowTest : public UcamTest {
  protected:
    void SetUp() override {
        UcamTest::SetUp();
        uvcBackend.setFramesPerSecond(50);
        uvcFactory =
            std::make_unique<ZXSCMOSCAMERAMAC>(std::make_unique<UvcLibusbDeviceSource>(),
                                               UvcPlatform{uvcBackend, makeUvcLibusbTransport});
        ZxSCameraF::m_pSCam = uvcFactory.get();
        window = std::make_unique<MainWindow>(nullptr);
        window->resize(1100, 800);
        window->show();
        panel = MainWindowTestAccess::ctrlPanel(*window);
    }
    void TearDown() override {
        panel->closeDevice();
        window.reset();
        ZxSCameraF::m_pSCam = nullptr;
        uvcFactory.reset();
        UcamTest::TearDown();
    }
    // The list is made again as the library's hot-plug thread would ask.
    void hotPlug() {
        emit panel->eventHotPlug();
        QApplication::processEvents();
    }

    UvcGeneratorBackend uvcBackend;
    std::unique_ptr<ZXSCMOSCAMERAMAC> uvcFactory;
    std::function<void(QWidget*)> onDialog;
    apptest::ModalResponder responder{[this](QWidget* dialog) {
        if (onDialog)
            onDialog(dialog);
        else
            apptest::acceptDialog()(dialog);
    }};
    std::unique_ptr<MainWindow> window;
    ZxCtrlPanel* panel = nullptr;
};

}  // namespace ucamtest
