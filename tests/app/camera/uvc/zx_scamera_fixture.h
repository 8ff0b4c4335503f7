#pragma once
// The UVC camera wrapper on simulated UVC cameras: each camera plugged on
// the simulated bus with its UVC profile, its frames from the generator
// backend, the wrapper's device objects made by a factory of the test's own
// (set as the program's factory while the test runs).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "camera/uvc/uvc_generator_backend.h"
#include "camera/uvc/zx_scamera.h"
#include "tests/app/camera/uvc/uvc_sim_support.h"
#include "tests/app/support/app_test_support.h"

namespace scamtest {

using apptest::spin;
using apptest::waitFor;

using namespace uvctest;
using Events = std::vector<std::pair<int, int>>;

struct Ids {
    uint16_t vendor, product;
    usbsim::UvcTunnel tunnel;
};

constexpr Ids kPlain{0xAA47, 0x2111, usbsim::UvcTunnel::kNone};   // kind 3
constexpr Ids kWithXu{0xAA47, 0x210A, usbsim::UvcTunnel::kNone};  // kind 3 with XuModelD
constexpr Ids kKind4{0x5001, 0x0547, usbsim::UvcTunnel::kPenvok};
constexpr Ids kKind5{0x0547, 0xABCE, usbsim::UvcTunnel::kDralix};
constexpr Ids kKind6{0x0547, 0xAB01, usbsim::UvcTunnel::kDralix};

inline QString idText(Ids ids) {
    return QString::asprintf("%04x%04x", ids.vendor, ids.product);
}

// The factory's list is not looked at here: the wrapper asks for its id.
class NoDevices : public UvcDeviceSource {
  public:
    std::vector<UvcUsbDevice> list() override { return {}; }
    void setChangeListener(std::function<void()>) override {}
};

class ScamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        usbsim::Reset();
        apptest::clearStore();
        backend.setFramesPerSecond(100);
        factory = std::make_unique<ZXSCMOSCAMERAMAC>(std::make_unique<NoDevices>(),
                                                     UvcPlatform{backend, makeUvcLibusbTransport});
        ZxSCameraF::m_pSCam = factory.get();
    }
    void TearDown() override {
        camera.reset();
        ZxSCameraF::m_pSCam = nullptr;
        factory.reset();
    }

    SimUvc& plug(Ids ids) {
        sim = &plugged.add(plugUvc(ids.vendor, ids.product, {}, uint8_t(40 + cameras++)));
        sim->with([&](usbsim::UvcProfile& p) { p.SetTunnel(ids.tunnel); });
        return *sim;
    }
    // The wrapper of a camera, not opened.
    ZxSCamera& make(Ids ids, const QString& name = QStringLiteral("Sim camera")) {
        camera = std::make_unique<ZxSCamera>(tagZXSCMOSDev{idText(ids), name});
        QObject::connect(camera.get(), &ZxCamera::sendEvent,
                         [this](eEvent e, int v) { events.emplace_back(int(e), v); });
        return *camera;
    }
    // Plugs the camera, makes its wrapper and opens it (0 expected).
    ZxSCamera& open(Ids ids, const QString& name = QStringLiteral("Sim camera")) {
        plug(ids);
        ZxSCamera& cam = make(ids, name);
        EXPECT_EQ(cam.openDevice(), 0);
        return cam;
    }
    // Closes and opens the same camera again, the events cleared.
    void reopen() {
        camera->closeDevice();
        events.clear();
        EXPECT_EQ(camera->openDevice(), 0);
    }
    usbsim::UvcControlValues control(usbsim::UvcEntity entity, uint8_t selector) const {
        usbsim::UvcControlValues v;
        sim->with([&](usbsim::UvcProfile& p) { v = p.Control(entity, selector); });
        return v;
    }
    void setControl(usbsim::UvcEntity entity, uint8_t selector, int64_t cur) const {
        sim->with([&](usbsim::UvcProfile& p) { p.Control(entity, selector).cur = cur; });
    }
    int64_t tunnel(int index) const {
        int64_t v = 0;
        sim->with([&](usbsim::UvcProfile& p) { v = p.TunnelParam(index).value; });
        return v;
    }

    bool framesArrive(unsigned count) {
        const unsigned from = camera->frameCount();
        return waitFor([&] { return camera->frameCount() >= from + count; });
    }

    UvcGeneratorBackend backend;
    std::unique_ptr<ZXSCMOSCAMERAMAC> factory;
    PluggedCameras plugged;
    SimUvc* sim = nullptr;
    int cameras = 0;
    std::unique_ptr<ZxSCamera> camera;
    Events events;
};

}  // namespace scamtest
