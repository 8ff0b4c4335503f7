#include "sim/usb/environment_plug.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>

#include "sim/usb/named_camera.h"
#include "sim/usb/profiles/uvc_profile.h"
#include "sim/usb/usbsim.h"

namespace vandrel::usbsim::detail {
namespace {

constexpr const char* kVariable = "VANDREL_USBSIM_CAMERAS";

// A video-class camera with the named tunnel (UvcCameraName).
bool PlugUvc(const std::string& name, uint8_t address, Device& device) {
    UvcCameraName camera;
    if (!ParseUvcCameraName(name, camera)) return false;
    auto profile = std::make_shared<UvcProfile>();
    profile->SetTunnel(camera.tunnel);
    PlugSpec spec;
    spec.bus = 1;
    spec.address = address;
    spec.vendorId = camera.vendorId;
    spec.productId = camera.productId;
    spec.profile = profile;
    device = Plug(spec);
    return true;
}

// One camera model on the given address; false for a name no simulated
// model bears.
bool PlugModel(const std::string& name, CameraLook look, uint8_t address, Device& device) {
    NamedCamera camera;
    if (!NamedModelCamera(name, look, camera)) return false;
    PlugSpec spec;
    spec.bus = 1;
    spec.address = address;
    spec.productId = camera.productId;
    spec.revision = camera.revision;
    spec.speed = camera.usb3 ? LIBUSB_SPEED_SUPER : LIBUSB_SPEED_HIGH;
    spec.profile = camera.profile;
    device = Plug(spec);
    return true;
}

// One entry, "name" or "name:look"; whether a camera was plugged (what
// kept it off the bus is told on stderr).
bool PlugEntry(const std::string& entry, uint8_t address, Device& device) {
    std::string name;
    std::string lookText;
    CameraLook look;
    if (!SplitCameraEntry(entry, name, lookText, look)) {
        std::fprintf(stderr, "%s: no look %s for %s\n", kVariable, lookText.c_str(), name.c_str());
        return false;
    }
    // Video-class cameras make their own frames: they have no other look.
    if (look == CameraLook::kScene && PlugUvc(name, address, device)) return true;
    if (PlugModel(name, look, address, device)) return true;
    std::fprintf(stderr, "%s: no simulated camera %s\n", kVariable, entry.c_str());
    return false;
}

}  // namespace
}  // namespace vandrel::usbsim::detail

namespace vandrel::usbsim::detail {

void PlugFromEnvironmentOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* list = std::getenv(kVariable);
        if (list && *list) PlugListed(list);
    });
}

}  // namespace vandrel::usbsim::detail

namespace vandrel::usbsim {

bool PlugNamed(const std::string& name, uint8_t address, Device* plugged) {
    Device device;
    if (!detail::PlugEntry(name, address, device)) return false;
    device.SetJournalling(false);
    if (plugged) *plugged = device;
    return true;
}

void PlugListed(const char* list) {
    std::stringstream entries(list ? list : "");
    std::string entry;
    uint8_t address = 1;
    while (std::getline(entries, entry, ',')) {
        if (!entry.empty() && PlugNamed(entry, address)) ++address;
    }
}

}  // namespace vandrel::usbsim
