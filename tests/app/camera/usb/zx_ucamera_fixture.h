#pragma once
// The USB camera wrapper on simulated cameras: the real camera library on
// the simulated bus, the camera found by enumeration and opened through the
// program's binding; what reached the camera is read back from the library
// (get_ calls), from the simulator and from the library's own call trace.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camera/base/lib_loader.h"
#include "camera/usb/zx_ucamera.h"
#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/profiles/direct_sensor_profile.h"
#include "sim/usb/profiles/model23_profile.h"
#include "sim/usb/profiles/sony_fpga_profile.h"
#include "sim/usb/usbsim.h"
#include "tests/app/support/app_test_support.h"
#include "usb/model_ids.h"

namespace ucamtest {

using apptest::spin;
using apptest::waitFor;

namespace usbsim = vandrel::usbsim;
namespace modelids = vandrel::modelids;

// The library's call trace, switched on once for the test program: the
// exports called since a mark, by name.
class LibraryTrace {
  public:
    static LibraryTrace& instance() {
        static LibraryTrace trace;
        return trace;
    }
    qint64 mark() const { return QFile(m_path).size(); }
    // Export names traced after `from`, in order; with `prefix` only those
    // that start with it.
    std::vector<std::string> callsSince(qint64 from, const std::string& prefix = "") const {
        QFile file(m_path);
        std::vector<std::string> calls;
        if (!file.open(QIODevice::ReadOnly)) return calls;
        file.seek(from);
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const int end = raw.indexOf(": arg = (");
            const int start = raw.lastIndexOf(']', end);
            if (end < 0 || start < 0) continue;
            const std::string name = raw.mid(start + 1, end - start - 1).toStdString();
            if (name.rfind(prefix, 0) == 0) calls.push_back(name);
        }
        return calls;
    }
    // The whole traced lines after `from` that name `call`.
    QList<QByteArray> linesSince(qint64 from, const char* call) const {
        QFile file(m_path);
        QList<QByteArray> lines;
        if (!file.open(QIODevice::ReadOnly)) return lines;
        file.seek(from);
        const QByteArray needle = QByteArray("]") + call + ": arg = (";
        for (const QByteArray& raw : file.readAll().split('\n'))
            if (raw.contains(needle)) lines << raw.mid(raw.indexOf(needle) + needle.size());
        return lines;
    }

  private:
    LibraryTrace() {
        m_path = m_dir.filePath(QStringLiteral("camera.log"));
        using LogFile = HRESULT (*)(const char*);
        using LogLevel = HRESULT (*)(uint32_t);
        auto file = reinterpret_cast<LogFile>(g_lib->camLib->resolve("Vandrelcam_log_File"));
        auto level = reinterpret_cast<LogLevel>(g_lib->camLib->resolve("Vandrelcam_log_Level"));
        if (file && level) {
            file(m_path.toLocal8Bit().constData());
            level(2);
        }
    }
    QTemporaryDir m_dir;
    QString m_path;
};

// A simulated model: what to plug for it.
struct SimModel {
    modelids::Model model;
    bool usb3;
    std::function<std::shared_ptr<usbsim::CameraProfile>()> profile;
};

inline SimModel simModel(modelids::Model m) {
    switch (m) {
        case modelids::kModel22:
            return {m, true,
                    [] { return std::make_shared<usbsim::SonyFpgaProfile>(modelids::kModel22); }};
        case modelids::kModel23:
            return {m, true, [] { return std::make_shared<usbsim::Model23Profile>(); }};
        case modelids::kModel25:
            return {m, false, [] {
                        return std::make_shared<usbsim::DirectSensorProfile>(modelids::kModel25);
                    }};
        default:
            return {m, false, [m] { return std::make_shared<usbsim::DirectCmosProfile>(m); }};
    }
}

using Events = std::vector<std::pair<int, int>>;

class UcamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LibraryTrace::instance();
        usbsim::Reset();
        apptest::clearStore();
    }
    void TearDown() override {
        camera.reset();
        usbsim::Reset();
        apptest::clearStore();
    }

    usbsim::Device plug(modelids::Model m, uint8_t address = 7) {
        const SimModel sm = simModel(m);
        const auto& identity = modelids::Identity(m);
        usbsim::PlugSpec spec;
        spec.address = address;
        spec.productId = sm.usb3 ? identity.usb3[0] : identity.usb2[0];
        spec.speed = sm.usb3 ? LIBUSB_SPEED_SUPER : LIBUSB_SPEED_HIGH;
        profile = sm.profile();
        spec.profile = profile;
        simCamera = usbsim::Plug(spec);
        return simCamera;
    }

    // The enumeration record of the plugged camera.
    static OrvixcamDeviceV2 enumerated() {
        std::vector<OrvixcamDeviceV2> devices(VANDRELCAM_MAX);
        const unsigned n = g_lib->DllEnumCamera(devices.data());
        EXPECT_GE(n, 1u);
        return n ? devices[0] : OrvixcamDeviceV2{};
    }

    // Plugs the model, makes its wrapper and opens it (0 expected).
    ZxUCamera& open(modelids::Model m) {
        plug(m);
        camera = std::make_unique<ZxUCamera>(enumerated());
        QObject::connect(camera.get(), &ZxCamera::sendEvent,
                         [this](eEvent e, int v) { events.emplace_back(int(e), v); });
        EXPECT_EQ(camera->openDevice(), 0);
        return *camera;
    }

    HVandrelcam h() const { return camera->cameraHandle(); }
    int option(unsigned id) const {
        int v = 0;
        EXPECT_GE(g_lib->Vandrelcam_get_Option(h(), id, &v), 0) << "option " << id;
        return v;
    }
    // Events of one kind, in order.
    std::vector<int> eventsOf(int code) const {
        std::vector<int> values;
        for (const auto& e : events)
            if (e.first == code) values.push_back(e.second);
        return values;
    }

    std::shared_ptr<usbsim::CameraProfile> profile;
    usbsim::Device simCamera;
    std::unique_ptr<ZxUCamera> camera;
    Events events;
};

}  // namespace ucamtest
