#include "sim/usb/environment_plug.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>

#include "sim/usb/profiles/bridge_profile.h"
#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/profiles/direct_sensor_profile.h"
#include "sim/usb/profiles/model23_profile.h"
#include "sim/usb/profiles/sony_fpga_profile.h"
#include "sim/usb/profiles/uvc_profile.h"
#include "sim/usb/usbsim.h"

namespace vandrel::usbsim::detail {
namespace {

constexpr const char* kVariable = "VANDREL_USBSIM_CAMERAS";
constexpr modelids::Model kDirectModels[] = {modelids::kModel01, modelids::kModel02,
                                             modelids::kModel04, modelids::kModel06,
                                             modelids::kModel08, modelids::kModel09};
constexpr modelids::Model kBridgeModels[] = {
    modelids::kModel03, modelids::kModel05, modelids::kModel07, modelids::kModel13,
    modelids::kModel14, modelids::kModel16, modelids::kModel24};
constexpr modelids::Model kSensorModels[] = {
    modelids::kModel10, modelids::kModel11, modelids::kModel12, modelids::kModel15,
    modelids::kModel17, modelids::kModel18, modelids::kModel19, modelids::kModel20,
    modelids::kModel25, modelids::kModel26};
constexpr modelids::Model kSonyModels[] = {modelids::kModel21, modelids::kModel22};
constexpr modelids::Model kModel23Models[] = {modelids::kModel23};
// The bridge cameras' firmware counts its own small revisions.
constexpr uint16_t kBridgeRevision = 3;

template <size_t N>
bool Named(const std::string& name, const modelids::Model (&models)[N], modelids::Model& model) {
    for (modelids::Model m : models) {
        if (name == modelids::Identity(m).designation) {
            model = m;
            return true;
        }
    }
    return false;
}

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

// What a listed camera's frames show: the photograph (the default), or
// with ":pattern" the exact ramp pattern, for host programs that check what
// they receive.
enum class Look { kScene, kPattern };

bool LookNamed(const std::string& text, Look& look) {
    if (text.empty())
        look = Look::kScene;
    else if (text == "pattern")
        look = Look::kPattern;
    else
        return false;
    return true;
}

template <typename Profile>
std::shared_ptr<Profile> Showing(std::shared_ptr<Profile> profile, Look look) {
    if (look == Look::kPattern)
        profile->SetPattern(PatternKind::kRamp);
    else
        profile->ShowScene();
    return profile;
}

// One camera model on the given address; false for a name no simulated
// model bears.
bool PlugModel(const std::string& name, Look look, uint8_t address, Device& device) {
    modelids::Model model;
    const bool bridge = Named(name, kBridgeModels, model);
    const bool sensor = !bridge && Named(name, kSensorModels, model);
    const bool sony = !bridge && !sensor && Named(name, kSonyModels, model);
    const bool model23 = !bridge && !sensor && !sony && Named(name, kModel23Models, model);
    if (!bridge && !sensor && !sony && !model23 && !Named(name, kDirectModels, model)) return false;
    const modelids::ModelIdentity& identity = modelids::Identity(model);
    const bool usb3 = identity.usb3[0] != 0;
    PlugSpec spec;
    spec.bus = 1;
    spec.address = address;
    spec.productId = usb3 ? identity.usb3[0] : identity.usb2[0];
    spec.speed = usb3 ? LIBUSB_SPEED_SUPER : LIBUSB_SPEED_HIGH;
    if (bridge) {
        spec.profile = Showing(std::make_shared<BridgeProfile>(model, usb3), look);
        spec.revision = kBridgeRevision;
    } else if (sensor) {
        spec.profile = Showing(std::make_shared<DirectSensorProfile>(model), look);
    } else if (sony) {
        spec.profile = Showing(std::make_shared<SonyFpgaProfile>(model), look);
    } else if (model23) {
        spec.profile = Showing(std::make_shared<Model23Profile>(), look);
    } else {
        spec.profile = Showing(std::make_shared<DirectCmosProfile>(model), look);
    }
    device = Plug(spec);
    return true;
}

// One entry, "name" or "name:look"; whether a camera was plugged (what
// kept it off the bus is told on stderr).
bool PlugEntry(const std::string& entry, uint8_t address, Device& device) {
    const size_t colon = entry.find(':');
    const std::string name = entry.substr(0, colon);
    const std::string lookText = colon == std::string::npos ? "" : entry.substr(colon + 1);
    Look look;
    if (!LookNamed(lookText, look)) {
        std::fprintf(stderr, "%s: no look %s for %s\n", kVariable, lookText.c_str(), name.c_str());
        return false;
    }
    // Video-class cameras make their own frames: they have no other look.
    if (look == Look::kScene && PlugUvc(name, address, device)) return true;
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
