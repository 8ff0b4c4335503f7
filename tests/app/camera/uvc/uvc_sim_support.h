#pragma once
// Simulated UVC cameras on the simulated bus for the UVC tests: plugging one
// with a layout, reaching its profile under the simulator lock, and the
// class requests of its journal.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "sim/usb/profiles/uvc_profile.h"
#include "sim/usb/usbsim.h"

namespace uvctest {

namespace usbsim = vandrel::usbsim;

struct SimUvc {
    usbsim::Device device;
    std::shared_ptr<usbsim::UvcProfile> profile;

    // Runs `f` on the profile under the simulator lock.
    void with(const std::function<void(usbsim::UvcProfile&)>& f) const {
        device.Access([&](usbsim::CameraCore&) { f(*profile); });
    }
    // The class requests the camera received, in order.
    std::vector<usbsim::JournalEntry> classRequests() const {
        std::vector<usbsim::JournalEntry> out;
        for (const usbsim::JournalEntry& e : device.Journal())
            if (e.kind == usbsim::JournalKind::kControl && (e.requestType & 0x60) == 0x20)
                out.push_back(e);
        return out;
    }
};

inline SimUvc plugUvc(uint16_t vendor, uint16_t product, usbsim::UvcLayout layout = {},
                      uint8_t address = 20) {
    SimUvc sim;
    sim.profile = std::make_shared<usbsim::UvcProfile>(std::move(layout));
    usbsim::PlugSpec spec;
    spec.bus = 3;
    spec.address = address;
    spec.vendorId = vendor;
    spec.productId = product;
    spec.profile = sim.profile;
    sim.device = usbsim::Plug(spec);
    return sim;
}

// Unplugs what a test plugged.
class PluggedCameras {
  public:
    ~PluggedCameras() {
        for (SimUvc& s : m_cameras) s.device.Unplug();
    }
    SimUvc& add(SimUvc sim) {
        m_cameras.push_back(std::move(sim));
        return m_cameras.back();
    }

  private:
    std::deque<SimUvc> m_cameras;
};

inline std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list) out.push_back(static_cast<uint8_t>(b));
    return out;
}

}  // namespace uvctest
