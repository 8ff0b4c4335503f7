#pragma once
// UVC cameras on the simulated V4L2 device for the UVC tests: plugging one,
// reaching its controls and tunnel, and the UVC camera wrapper on the
// program's own road (its default device factory: the cameras V4L2 shows,
// frames and controls through V4L2).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <deque>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "camera/base/bitmap_header.h"
#include "camera/uvc/zx_scamera.h"
#include "sim/v4l2/v4l2sim.h"
#include "tests/app/support/app_test_support.h"

namespace v4l2test {

namespace v4l2sim = vandrel::v4l2sim;
namespace usbsim = vandrel::usbsim;
using apptest::waitFor;
using Events = std::vector<std::pair<int, int>>;

struct Ids {
    uint16_t vendor, product;
    usbsim::UvcTunnel tunnel;
};

constexpr Ids kPlain{0xAA47, 0x2111, usbsim::UvcTunnel::kNone};   // kind 3
constexpr Ids kWithXu{0xAA47, 0x210A, usbsim::UvcTunnel::kNone};  // kind 3, XuModelD
constexpr Ids kKind4{0x5001, 0x0547, usbsim::UvcTunnel::kPenvok};
constexpr Ids kKind5{0x0547, 0xABCE, usbsim::UvcTunnel::kDralix};
constexpr Ids kKind6{0x0547, 0xAB01, usbsim::UvcTunnel::kDralix};

inline QString idText(Ids ids) {
    return QString::asprintf("%04x%04x", ids.vendor, ids.product);
}

inline v4l2sim::CameraSpec specOf(Ids ids) {
    v4l2sim::CameraSpec spec;
    spec.vendorId = ids.vendor;
    spec.productId = ids.product;
    spec.tunnel = ids.tunnel;
    return spec;
}

// The mean of every pixel's R, G and B in a 24-bit frame buffer.
inline double meanLevel(const uchar* frame, int width, int height) {
    const int stride = frameRowBytes(width);
    double sum = 0;
    for (int y = 0; y < height; ++y)
        sum = std::accumulate(frame + y * stride, frame + y * stride + 3 * width, sum);
    return width > 0 && height > 0 ? sum / (3.0 * width * height) : 0;
}

// Unplugs what a test plugged.
class PluggedV4l2 {
  public:
    ~PluggedV4l2() {
        for (v4l2sim::Camera& c : m_cameras) c.Unplug();
    }
    v4l2sim::Camera& add(const v4l2sim::CameraSpec& spec) {
        m_cameras.push_back(v4l2sim::Plug(spec));
        return m_cameras.back();
    }

  private:
    std::deque<v4l2sim::Camera> m_cameras;
};

// The wrapper of one simulated camera on the program's default factory.
class V4l2CamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        v4l2sim::Reset();
        apptest::clearStore();
        factory = std::make_unique<ZXSCMOSCAMERAMAC>();
        ZxSCameraF::m_pSCam = factory.get();
    }
    void TearDown() override {
        camera.reset();
        ZxSCameraF::m_pSCam = nullptr;
        factory.reset();
        v4l2sim::Reset();
    }

    v4l2sim::Camera& plug(Ids ids) {
        sim = &plugged.add(specOf(ids));
        return *sim;
    }
    ZxSCamera& make(Ids ids, const QString& name = QStringLiteral("Sim camera")) {
        camera = std::make_unique<ZxSCamera>(tagZXSCMOSDev{idText(ids), name});
        QObject::connect(camera.get(), &ZxCamera::sendEvent,
                         [this](eEvent e, int v) { events.emplace_back(int(e), v); });
        return *camera;
    }
    // Plugs the camera, makes its wrapper and opens it (0 expected).
    ZxSCamera& open(Ids ids) {
        plug(ids);
        ZxSCamera& cam = make(ids);
        EXPECT_EQ(cam.openDevice(), 0);
        return cam;
    }
    // Waits until `count` more frames went along the frame road.
    bool framesArrive(unsigned count) {
        const unsigned from = camera->frameCount();
        return waitFor([&] { return camera->frameCount() >= from + count; });
    }
    int64_t tunnel(int index) const {
        int64_t v = 0;
        sim->With([&](usbsim::UvcProfile& p) { v = p.TunnelParam(index).value; });
        return v;
    }
    double shownLevel() const {
        return meanLevel(camera->frameData(), camera->width(), camera->height());
    }

    std::unique_ptr<ZXSCMOSCAMERAMAC> factory;
    PluggedV4l2 plugged;
    v4l2sim::Camera* sim = nullptr;
    std::unique_ptr<ZxSCamera> camera;
    Events events;
};

}  // namespace v4l2test
